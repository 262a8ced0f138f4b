#pragma once
// Packing a folder into a new zip archive.

#include <filesystem>

#include "core/result.hpp"

namespace vh::archive {

// Writes the contents of `folder` (a folder, or a link to one) to the zip archive `zip`, which
// must not exist. Entries are named relative to the folder, so unpacking the archive into a
// folder of the same name gives the folder back; files keep their mode bits and times, links are
// stored as links, and sockets, pipes and devices are left out. The archive is written beside
// its place and appears only when complete. Errors name the path that failed.
Result<void> zip_folder(const std::filesystem::path& folder, const std::filesystem::path& zip);

}  // namespace vh::archive
