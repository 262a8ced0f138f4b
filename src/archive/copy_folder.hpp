#pragma once
// Copying a folder to a new place, whole or not at all.

#include <filesystem>

#include "archive/folder_walk.hpp"
#include "core/result.hpp"

namespace vh::archive {

// Copies the contents of `from` (a folder, or a link to one) to `to`, which must not exist:
// folders and files with their mode bits, links as links (never followed); sockets, pipes and
// devices are left out, and so are the folders `skip` picks. The copy is built beside its place,
// every file synced, and appears only when complete. Errors name the path that failed.
Result<void> copy_folder(const std::filesystem::path& from, const std::filesystem::path& to,
                         const FolderFilter& skip = {});

}  // namespace vh::archive
