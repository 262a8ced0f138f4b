#pragma once
// Unpacking an archive into a new folder, safely: nothing lands outside the folder and nothing
// that exists is overwritten.

#include <sys/types.h>

#include <filesystem>

#include "core/result.hpp"

namespace vh::archive {

struct ExtractOptions {
    // The permission bits an unpacked file or folder may have at most (the process's umask
    // applies too): 0777 keeps the archive's own, 0700 keeps everything to the user. Folders
    // are always open to their owner, so their contents can be unpacked.
    mode_t permission_mask = 0777;
};

// Unpacks a zip, tar (gzip, bzip2, xz or zstd compressed, or not) or 7z archive into
// `destination`, a folder that must not exist. The folder is built beside its place and appears
// only when every entry is in it. The whole unpacking is refused, naming the entry, when an entry
// is named with an absolute path or "..", passes through a link, is named twice, is neither a
// file, a folder nor a link, is a hard link to anything but a file unpacked before it, or is a
// link that leads outside the folder (directly or through other links). Errors begin with the
// path they are about.
Result<void> extract_archive(const std::filesystem::path& archive,
                             const std::filesystem::path& destination,
                             const ExtractOptions& options = {});

}  // namespace vh::archive
