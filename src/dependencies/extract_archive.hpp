#pragma once
// Unpacking a downloaded archive into a private folder, refusing every entry that could reach
// outside it or that is not a plain file, folder or contained symbolic link.

#include <cstdint>
#include <filesystem>

#include "core/result.hpp"

namespace vh::dependencies {

struct ExtractLimits {
    std::uint64_t max_entries = 20000;
    std::uint64_t max_bytes = std::uint64_t{4} << 30;  // unpacked, all entries together
};

// Unpacks `archive` (zip, or tar plain or compressed with gzip, xz or bzip2) into `folder`, an
// existing folder that the caller owns and removes afterwards whatever the outcome. Refused, and
// the whole extraction with them: absolute paths, ".." components, hard links, devices, FIFOs,
// sockets, symbolic links whose target is absolute or leads out of the archive's root, and more
// entries or bytes than the limits. Folders are made 0700 and files keep their mode masked with
// 0700, so the owner alone can read, write or run them. Errors name the archive by its file
// name: "Failed to extract <name>: " followed by libarchive's text, "unsafe entry <entry>" or
// "more than <n> entries or <size>".
Result<void> extract_archive(const std::filesystem::path& archive,
                             const std::filesystem::path& folder,
                             const ExtractLimits& limits = {});

}  // namespace vh::dependencies
