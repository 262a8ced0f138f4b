#include "archive/extract_archive.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "archive/entry_names.hpp"
#include "archive/libarchive_handles.hpp"
#include "archive/publish.hpp"
#include "platform/linux/fd_io.hpp"
#include "platform/linux/unique_fd.hpp"
#include "text/os_error.hpp"

namespace vh::archive {
namespace {

namespace fs = std::filesystem;
using platform::linux_impl::UniqueFd;

constexpr std::size_t kReadBlock = 64 * 1024;
constexpr mode_t kOwnerAll = 0700;
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

using Outcome = std::optional<ExtractError>;

ExtractError system_error(const fs::path& path, int error_number) {
    return {path, "", text::os_error_text(error_number)};
}

std::string size_text(std::uint64_t bytes) {
    if (bytes % kGiB == 0) return std::to_string(bytes / kGiB) + " GiB";
    return std::to_string(bytes) + " bytes";
}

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
// made so that no entry can pass through a link or replace an earlier one, and counting entries
// and bytes against the limits.
class Unpacker {
public:
    Unpacker(fs::path archive, fs::path root, const ExtractOptions& options)
        : archive_(std::move(archive)),
          root_(std::move(root)),
          mask_(options.permission_mask & 0777),
          options_(options) {}

    Outcome run() {
        ReadHandle reader(archive_read_new());
        if (!reader) return system_error(archive_, ENOMEM);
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
            return library_error(reader.get());
        }
        std::uint64_t entries = 0;
        while (true) {
            struct archive_entry* entry = nullptr;
            const int status = archive_read_next_header(reader.get(), &entry);
            if (status == ARCHIVE_EOF) break;
            if (status < ARCHIVE_WARN) return library_error(reader.get());
            if (++entries > options_.max_entries) return too_large();
            if (auto refused = unpack(reader.get(), entry)) return refused;
        }
        // A link can lead outside through links made after it, so all are resolved again once
        // every entry is in place.
        for (const fs::path& link : links_) {
            if (!link_stays_inside(root_, link)) return refuse(link.string(), kLinksOutside);
        }
        return std::nullopt;
    }

private:
    static constexpr const char* kLinksOutside = "links outside the folder";

    ExtractError refuse(std::string_view name, std::string_view reason) const {
        return {archive_, std::string(name), std::string(reason)};
    }

    ExtractError library_error(struct archive* reader) const {
        return {archive_, "", last_error(reader)};
    }

    ExtractError too_large() const {
        return {archive_, "",
                "more than " + std::to_string(options_.max_entries) + " entries or " +
                    size_text(options_.max_bytes)};
    }

    Outcome unpack(struct archive* reader, struct archive_entry* entry) {
        const std::string name = name_of(entry) != nullptr ? name_of(entry) : "";
        auto relative = entry_path(name);
        if (!relative) return refuse(name, relative.error());
        const bool folder = archive_entry_filetype(entry) == AE_IFDIR;
        if (relative->empty()) {
            if (folder) return std::nullopt;  // "./": the unpacking folder itself
            return refuse(name, "has no name");
        }
        // A hard link could tie the unpacked file to one outside, or make two names share
        // what a later entry writes: none is unpacked.
        if (hard_link_of(entry) != nullptr) return refuse(name, "is a hard link");
        const mode_t type = archive_entry_filetype(entry);
        if (type != AE_IFDIR && type != AE_IFREG && type != AE_IFLNK) {
            return refuse(name, "is not a file, a folder or a link");
        }
        if (auto parents = make_parents(name, *relative)) return parents;

        const auto earlier = made_.find(*relative);
        if (earlier != made_.end()) {
            if (folder && earlier->second == Made::Folder) return std::nullopt;
            return refuse(name, "is named twice");
        }
        const fs::path target = root_ / *relative;
        const mode_t mode = archive_entry_perm(entry) & mask_;
        if (type == AE_IFDIR) {
            if (::mkdir(target.c_str(), mode | kOwnerAll) != 0) return system_error(target, errno);
            made_[*relative] = Made::Folder;
            return std::nullopt;
        }
        if (type == AE_IFREG) return write_file(reader, entry, *relative, mode);
        const char* link_target = link_target_of(entry);
        if (link_target == nullptr || *link_target == '\0') {
            return refuse(name, "is a link to nothing");
        }
        if (*link_target == '/') return refuse(name, kLinksOutside);
        if (::symlink(link_target, target.c_str()) != 0) return system_error(target, errno);
        made_[*relative] = Made::Link;
        links_.push_back(*relative);
        // Refused at once when it leads outside by what is unpacked so far.
        if (!link_stays_inside(root_, *relative)) return refuse(name, kLinksOutside);
        return std::nullopt;
    }

    // Makes the folders an entry lies in that no entry made yet; an entry inside a link or a
    // file is refused.
    Outcome make_parents(std::string_view name, const fs::path& relative) {
        fs::path parent;
        for (const fs::path& part : relative.parent_path()) {
            parent /= part;
            const auto made = made_.find(parent);
            if (made == made_.end()) {
                const fs::path folder = root_ / parent;
                if (::mkdir(folder.c_str(), (0777 & mask_) | kOwnerAll) != 0) {
                    return system_error(folder, errno);
                }
                made_[parent] = Made::Folder;
            } else if (made->second == Made::Link) {
                return refuse(name, "passes through the link '" + parent.string() + "'");
            } else if (made->second == Made::File) {
                return refuse(name, "lies inside the file '" + parent.string() + "'");
            }
        }
        return std::nullopt;
    }

    Outcome write_file(struct archive* reader, struct archive_entry* entry,
                       const fs::path& relative, mode_t mode) {
        const bool sized = archive_entry_size_is_set(entry) != 0;
        const auto declared = sized ? static_cast<std::uint64_t>(
                                          std::max<la_int64_t>(archive_entry_size(entry), 0))
                                    : 0;
        if (declared > options_.max_bytes - unpacked_) return too_large();
        const fs::path target = root_ / relative;
        UniqueFd file(
            ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!file.valid()) return system_error(target, errno);
        made_[relative] = Made::File;
        std::uint64_t end = 0;
        while (true) {
            const void* block = nullptr;
            std::size_t size = 0;
            la_int64_t offset = 0;
            const int status = archive_read_data_block(reader, &block, &size, &offset);
            if (status == ARCHIVE_EOF) break;
            if (status < ARCHIVE_WARN) return library_error(reader);
            if (size > options_.max_bytes - unpacked_) return too_large();
            unpacked_ += size;
            // A sparse file's holes are skipped over, not written.
            if (::lseek(file.get(), static_cast<off_t>(offset), SEEK_SET) < 0) {
                return system_error(target, errno);
            }
            if (const int error = platform::linux_impl::write_all(file.get(), block, size)) {
                return system_error(target, error);
            }
            end = std::max(end, static_cast<std::uint64_t>(offset) + size);
        }
        // A sparse file's last hole is not a block of its own.
        if (declared > end && ::ftruncate(file.get(), static_cast<off_t>(declared)) != 0) {
            return system_error(target, errno);
        }
        if (archive_entry_mtime_is_set(entry)) {
            const struct timespec times[2] = {
                {0, UTIME_OMIT}, {archive_entry_mtime(entry), archive_entry_mtime_nsec(entry)}};
            ::futimens(file.get(), times);  // a time that cannot be set leaves the file whole
        }
        if (::close(file.release()) != 0) return system_error(target, errno);
        return std::nullopt;
    }

    fs::path archive_;
    fs::path root_;
    mode_t mask_;
    ExtractOptions options_;
    std::uint64_t unpacked_ = 0;
    std::map<fs::path, Made> made_;
    std::vector<fs::path> links_;
};

}  // namespace

std::string ExtractError::text() const {
    std::string text = path.empty() ? std::string() : path.string() + ": ";
    if (!entry.empty()) text += "entry '" + entry + "' ";
    return text + reason;
}

std::optional<ExtractError> unpack_archive(const fs::path& archive, const fs::path& destination,
                                           const ExtractOptions& options) {
    struct stat info {};
    if (::stat(archive.c_str(), &info) != 0) return system_error(archive, errno);
    if (!S_ISREG(info.st_mode)) return ExtractError{archive, "", "is not a file"};
    Outcome failure;
    auto published = publish_new(destination, [&](const fs::path& staged) -> Result<void> {
        const mode_t mask = options.permission_mask & 0777;
        if (::mkdir(staged.c_str(), mask | kOwnerAll) != 0) {
            failure = system_error(destination, errno);
        } else {
            failure = Unpacker(archive, staged, options).run();
        }
        if (failure) return err(failure->text());
        return ok();
    });
    if (failure) return failure;
    if (!published) return ExtractError{{}, "", published.error()};
    return std::nullopt;
}

Result<void> extract_archive(const fs::path& archive, const fs::path& destination,
                             const ExtractOptions& options) {
    if (auto failure = unpack_archive(archive, destination, options)) return err(failure->text());
    return ok();
}

}  // namespace vh::archive
