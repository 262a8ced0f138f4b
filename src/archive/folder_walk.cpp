#include "archive/folder_walk.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "archive/path_error.hpp"

namespace vh::archive {
namespace {

namespace fs = std::filesystem;

// The names in `folder`, in byte order.
Result<std::vector<std::string>> list_names(const fs::path& folder) {
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) return path_error(folder, error.value());
    std::vector<std::string> names;
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        names.push_back(it->path().filename().string());
    }
    if (error) return path_error(folder, error.value());
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<EntryKind> kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return EntryKind::Folder;
    if (S_ISREG(mode)) return EntryKind::File;
    if (S_ISLNK(mode)) return EntryKind::Link;
    return std::nullopt;
}

Result<void> walk_contents(const fs::path& folder, const fs::path& relative,
                           const EntryVisitor& visit, const FolderFilter& skip) {
    auto names = list_names(folder);
    if (!names) return Error{names.error()};
    for (const std::string& name : *names) {
        FolderEntry entry{folder / name, relative / name, EntryKind::File, {}};
        if (::lstat(entry.absolute.c_str(), &entry.info) != 0) {
            return path_error(entry.absolute, errno);
        }
        const auto kind = kind_of(entry.info.st_mode);
        if (!kind) continue;
        entry.kind = *kind;
        if (entry.kind == EntryKind::Folder && skip && skip(entry.relative)) continue;
        if (auto visited = visit(entry); !visited) return visited;
        if (entry.kind == EntryKind::Folder) {
            if (auto inner = walk_contents(entry.absolute, entry.relative, visit, skip); !inner) {
                return inner;
            }
        }
    }
    return ok();
}

}  // namespace

Result<void> require_folder(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return path_error(path, errno);
    if (!S_ISDIR(info.st_mode)) return path_error(path, ENOTDIR);
    return ok();
}

Result<std::string> read_link(const fs::path& link) {
    std::string target(256, '\0');
    while (true) {
        const ssize_t got = ::readlink(link.c_str(), target.data(), target.size());
        if (got < 0) return path_error(link, errno);
        if (static_cast<std::size_t>(got) < target.size()) {
            target.resize(static_cast<std::size_t>(got));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

Result<void> walk_folder(const fs::path& root, const EntryVisitor& visit,
                         const FolderFilter& skip) {
    if (auto folder = require_folder(root); !folder) return folder;
    return walk_contents(root, fs::path(), visit, skip);
}

}  // namespace vh::archive
