#pragma once
// Unpacking an archive into a new folder, safely: nothing lands outside the folder, nothing that
// exists is overwritten, and an archive too large to be honest is refused.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/result.hpp"

namespace vh::archive {

struct ExtractOptions {
    // The permission bits an unpacked file or folder may have at most (the process's umask
    // applies too): 0777 keeps the archive's own, 0700 keeps everything to the user. Folders
    // are always open to their owner, so their contents can be unpacked.
    mode_t permission_mask = 0777;
    // More entries, or more bytes unpacked in all, end the unpacking.
    std::uint64_t max_entries = 20000;
    std::uint64_t max_bytes = std::uint64_t{4} << 30;
};

// Why an unpacking stopped.
struct ExtractError {
    // The archive, or the file or folder the failure is about; empty when `reason` names it.
    std::filesystem::path path;
    // The refused entry's name (as the archive gives it, or as unpacked for a link found leading
    // outside); empty when no one entry is at fault.
    std::string entry;
    // What is wrong with the entry, libarchive's text, the system's, or the limits passed
    // ("more than 20000 entries or 4 GiB").
    std::string reason;

    // "<path>: entry '<entry>' <reason>", or "<path>: <reason>" when no entry is at fault.
    std::string text() const;
};

// Unpacks a zip, tar (gzip, bzip2, xz or zstd compressed, or not) or 7z archive into
// `destination`, a folder that must not exist. The folder is built beside its place and appears
// only when every entry is in it. The whole unpacking is refused, naming the entry, when an entry
// is named with an absolute path or "..", passes through a link, is named twice, is neither a
// file, a folder nor a symbolic link (hard links, pipes, devices, sockets), or is a link that
// leads outside the folder (directly or through other links), and when the archive holds more
// entries or bytes than the options allow. Nothing when every entry was unpacked.
std::optional<ExtractError> unpack_archive(const std::filesystem::path& archive,
                                           const std::filesystem::path& destination,
                                           const ExtractOptions& options = {});

// unpack_archive, with the error's text.
Result<void> extract_archive(const std::filesystem::path& archive,
                             const std::filesystem::path& destination,
                             const ExtractOptions& options = {});

}  // namespace vh::archive
