#include "archive/extract_archive.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "archive/entry_names.hpp"
#include "archive/libarchive_handles.hpp"
#include "archive/path_error.hpp"
#include "archive/publish.hpp"
#include "platform/linux/unique_fd.hpp"

namespace vh::archive {
namespace {

namespace fs = std::filesystem;
using platform::linux_impl::UniqueFd;

constexpr std::size_t kReadBlock = 64 * 1024;
constexpr mode_t kOwnerAll = 0700;

enum class Made { Folder, File, Link };

const char* name_of(struct archive_entry* entry) {
    const char* name = archive_entry_pathname_utf8(entry);
    return name != nullptr ? name : archive_entry_pathname(entry);
}

const char* hard_link_of(struct archive_entry* entry) {
    const char* target = archive_entry_hardlink_utf8(entry);
    return target != nullptr ? target : archive_entry_hardlink(entry);
}

const char* link_target_of(struct archive_entry* entry) {
    const char* target = archive_entry_symlink_utf8(entry);
    return target != nullptr ? target : archive_entry_symlink(entry);
}

// Writes the entries of one archive under `root` (a new, private folder), remembering what it
// made so that no entry can pass through a link or replace an earlier one.
class Unpacker {
public:
    Unpacker(fs::path archive, fs::path root, mode_t mask)
        : archive_(std::move(archive)), root_(std::move(root)), mask_(mask & 0777) {}

    Result<void> run() {
        ReadHandle reader(archive_read_new());
        if (!reader) return path_error(archive_, ENOMEM);
        // Formats and filters that read from the disk or start other programs are left out.
        archive_read_support_format_zip(reader.get());
        archive_read_support_format_tar(reader.get());
        archive_read_support_format_gnutar(reader.get());
        archive_read_support_format_7zip(reader.get());
        archive_read_support_filter_gzip(reader.get());
        archive_read_support_filter_bzip2(reader.get());
        archive_read_support_filter_xz(reader.get());
        archive_read_support_filter_zstd(reader.get());
        if (archive_read_open_filename(reader.get(), archive_.c_str(), kReadBlock) != ARCHIVE_OK) {
            return path_error(archive_, last_error(reader.get()));
        }
        while (true) {
            struct archive_entry* entry = nullptr;
            const int status = archive_read_next_header(reader.get(), &entry);
            if (status == ARCHIVE_EOF) break;
            if (status < ARCHIVE_WARN) return path_error(archive_, last_error(reader.get()));
            if (auto unpacked = unpack(reader.get(), entry); !unpacked) return unpacked;
        }
        for (const fs::path& link : links_) {
            if (!link_stays_inside(root_, link)) {
                return refuse(link.string(), "links outside the folder");
            }
        }
        return ok();
    }

private:
    Error refuse(std::string_view name, std::string_view reason) const {
        return path_error(archive_, "entry '" + std::string(name) + "' " + std::string(reason));
    }

    Result<void> unpack(struct archive* reader, struct archive_entry* entry) {
        const std::string name = name_of(entry) != nullptr ? name_of(entry) : "";
        auto relative = entry_path(name);
        if (!relative) return refuse(name, relative.error());
        const bool folder = archive_entry_filetype(entry) == AE_IFDIR;
        if (relative->empty()) {
            if (folder) return ok();  // "./": the unpacking folder itself
            return refuse(name, "has no name");
        }
        if (auto parents = make_parents(name, *relative); !parents) return parents;

        const auto earlier = made_.find(*relative);
        if (earlier != made_.end()) {
            if (folder && earlier->second == Made::Folder) return ok();
            return refuse(name, "is named twice");
        }
        const fs::path target = root_ / *relative;
        const mode_t mode = archive_entry_perm(entry) & mask_;
        if (const char* hard_link = hard_link_of(entry); hard_link != nullptr) {
            return make_hard_link(name, *relative, hard_link);
        }
        switch (archive_entry_filetype(entry)) {
            case AE_IFDIR:
                if (::mkdir(target.c_str(), mode | kOwnerAll) != 0) {
                    return path_error(target, errno);
                }
                made_[*relative] = Made::Folder;
                return ok();
            case AE_IFREG:
                return write_file(reader, entry, *relative, mode);
            case AE_IFLNK: {
                const char* link_target = link_target_of(entry);
                if (link_target == nullptr || *link_target == '\0') {
                    return refuse(name, "is a link to nothing");
                }
                if (*link_target == '/') return refuse(name, "links outside the folder");
                if (::symlink(link_target, target.c_str()) != 0) return path_error(target, errno);
                made_[*relative] = Made::Link;
                links_.push_back(*relative);
                return ok();
            }
            default:
                return refuse(name, "is not a file, a folder or a link");
        }
    }

    // Makes the folders an entry lies in that no entry made yet; an entry inside a link or a
    // file is refused.
    Result<void> make_parents(std::string_view name, const fs::path& relative) {
        fs::path parent;
        for (const fs::path& part : relative.parent_path()) {
            parent /= part;
            const auto made = made_.find(parent);
            if (made == made_.end()) {
                const fs::path folder = root_ / parent;
                if (::mkdir(folder.c_str(), (0777 & mask_) | kOwnerAll) != 0) {
                    return path_error(folder, errno);
                }
                made_[parent] = Made::Folder;
            } else if (made->second == Made::Link) {
                return refuse(name, "passes through the link '" + parent.string() + "'");
            } else if (made->second == Made::File) {
                return refuse(name, "lies inside the file '" + parent.string() + "'");
            }
        }
        return ok();
    }

    Result<void> make_hard_link(std::string_view name, const fs::path& relative,
                                std::string_view hard_link) {
        auto source = entry_path(hard_link);
        if (!source) return refuse(name, "is a hard link that " + source.error());
        const auto made = made_.find(*source);
        if (made == made_.end() || made->second != Made::File) {
            return refuse(name, "is a hard link to '" + std::string(hard_link) +
                                    "', which is not a file unpacked before it");
        }
        const fs::path target = root_ / relative;
        if (::link((root_ / *source).c_str(), target.c_str()) != 0) {
            return path_error(target, errno);
        }
        made_[relative] = Made::File;
        return ok();
    }

    Result<void> write_file(struct archive* reader, struct archive_entry* entry,
                            const fs::path& relative, mode_t mode) {
        const fs::path target = root_ / relative;
        UniqueFd file(
            ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!file.valid()) return path_error(target, errno);
        made_[relative] = Made::File;
        if (archive_read_data_into_fd(reader, file.get()) < ARCHIVE_WARN) {
            return path_error(archive_, last_error(reader));
        }
        if (archive_entry_mtime_is_set(entry)) {
            const struct timespec times[2] = {
                {0, UTIME_OMIT}, {archive_entry_mtime(entry), archive_entry_mtime_nsec(entry)}};
            ::futimens(file.get(), times);  // a time that cannot be set leaves the file whole
        }
        if (::close(file.release()) != 0) return path_error(target, errno);
        return ok();
    }

    fs::path archive_;
    fs::path root_;
    mode_t mask_;
    std::map<fs::path, Made> made_;
    std::vector<fs::path> links_;
};

}  // namespace

Result<void> extract_archive(const fs::path& archive, const fs::path& destination,
                             const ExtractOptions& options) {
    struct stat info {};
    if (::stat(archive.c_str(), &info) != 0) return path_error(archive, errno);
    if (!S_ISREG(info.st_mode)) return path_error(archive, "is not a file");
    return publish_new(destination, [&](const fs::path& staged) -> Result<void> {
        const mode_t mask = options.permission_mask & 0777;
        if (::mkdir(staged.c_str(), mask | kOwnerAll) != 0) return path_error(destination, errno);
        return Unpacker(archive, staged, mask).run();
    });
}

}  // namespace vh::archive
