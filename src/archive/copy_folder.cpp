#include "archive/copy_folder.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "archive/path_error.hpp"
#include "archive/publish.hpp"
#include "platform/files.hpp"

namespace vh::archive {
namespace {

namespace fs = std::filesystem;

constexpr mode_t kOwnerAll = 0700;

Result<void> copy_entry(const FolderEntry& entry, const fs::path& to) {
    const fs::path target = to / entry.relative;
    switch (entry.kind) {
        case EntryKind::Folder:
            if (::mkdir(target.c_str(), (entry.info.st_mode & 0777) | kOwnerAll) != 0) {
                return path_error(target, errno);
            }
            return ok();
        case EntryKind::File:
            if (auto copied = platform::copy_file_no_replace(entry.absolute, target); !copied) {
                return path_error(entry.absolute, copied.error());
            }
            return ok();
        case EntryKind::Link: {
            auto link_target = read_link(entry.absolute);
            if (!link_target) return Error{link_target.error()};
            if (::symlink(link_target->c_str(), target.c_str()) != 0) {
                return path_error(target, errno);
            }
            return ok();
        }
    }
    return ok();
}

}  // namespace

Result<void> copy_folder(const fs::path& from, const fs::path& to, const FolderFilter& skip) {
    struct stat info {};
    if (::stat(from.c_str(), &info) != 0) return path_error(from, errno);
    if (!S_ISDIR(info.st_mode)) return path_error(from, ENOTDIR);
    return publish_new(to, [&](const fs::path& staged) -> Result<void> {
        if (::mkdir(staged.c_str(), (info.st_mode & 0777) | kOwnerAll) != 0) {
            return path_error(to, errno);
        }
        return walk_folder(
            from, [&](const FolderEntry& entry) { return copy_entry(entry, staged); }, skip);
    });
}

}  // namespace vh::archive
