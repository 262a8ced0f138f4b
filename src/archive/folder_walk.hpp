#pragma once
// A walk over a folder's contents that never follows a link: folders, regular files and links
// are visited, anything else (sockets, pipes, devices) is passed over.

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/result.hpp"

namespace vh::archive {

enum class EntryKind { Folder, File, Link };

struct FolderEntry {
    std::filesystem::path absolute;
    std::filesystem::path relative;  // from the walked folder, never empty
    EntryKind kind;
    struct stat info;  // lstat of the entry
};

// Gets every entry; an error stops the walk and is its answer.
using EntryVisitor = std::function<Result<void>(const FolderEntry& entry)>;
// True for a folder (by its path relative to the walked one) whose contents are left out, the
// folder itself included.
using FolderFilter = std::function<bool(const std::filesystem::path& relative)>;

// Visits the contents of `root` (a folder, or a link to one), each folder before what it holds
// and names in byte order. Errors name the path that failed: "<path>: <reason>".
Result<void> walk_folder(const std::filesystem::path& root, const EntryVisitor& visit,
                         const FolderFilter& skip = {});

// Nothing when `path` names a folder (or a link to one); else "<path>: Not a directory (os
// error 20)" or the lookup's error.
Result<void> require_folder(const std::filesystem::path& path);

// The target a link holds, unchanged; errors name the link.
Result<std::string> read_link(const std::filesystem::path& link);

}  // namespace vh::archive
