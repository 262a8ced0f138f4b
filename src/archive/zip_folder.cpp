#include "archive/zip_folder.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "archive/folder_walk.hpp"
#include "archive/libarchive_handles.hpp"
#include "archive/path_error.hpp"
#include "archive/publish.hpp"
#include "platform/linux/unique_fd.hpp"

namespace vh::archive {
namespace {

namespace fs = std::filesystem;
using platform::linux_impl::UniqueFd;

constexpr std::size_t kChunk = 256 * 1024;

class ZipWriter {
public:
    // `shown` is the archive's name in errors (the staged file's is a temporary one).
    ZipWriter(const fs::path& staged, const fs::path& shown)
        : handle_(archive_write_new()), shown_(shown) {
        if (!handle_) return;
        if (archive_write_set_format_zip(handle_.get()) != ARCHIVE_OK ||
            archive_write_open_filename(handle_.get(), staged.c_str()) != ARCHIVE_OK) {
            opened_ = path_error(shown_, last_error(handle_.get()));
        }
    }

    Result<void> opened() const {
        if (!handle_) return path_error(shown_, ENOMEM);
        return opened_;
    }

    Result<void> add(const FolderEntry& entry) {
        EntryHandle header(archive_entry_new());
        if (!header) return path_error(entry.absolute, ENOMEM);
        archive_entry_set_pathname_utf8(header.get(), entry.relative.generic_string().c_str());
        archive_entry_set_perm(header.get(), entry.info.st_mode & 0777);
        archive_entry_set_mtime(header.get(), entry.info.st_mtim.tv_sec,
                                entry.info.st_mtim.tv_nsec);
        switch (entry.kind) {
            case EntryKind::Folder:
                archive_entry_set_filetype(header.get(), AE_IFDIR);
                return write_header(header.get());
            case EntryKind::Link: {
                auto target = read_link(entry.absolute);
                if (!target) return Error{target.error()};
                archive_entry_set_filetype(header.get(), AE_IFLNK);
                archive_entry_set_symlink_utf8(header.get(), target->c_str());
                return write_header(header.get());
            }
            case EntryKind::File:
                archive_entry_set_filetype(header.get(), AE_IFREG);
                archive_entry_set_size(header.get(), entry.info.st_size);
                return add_file(entry, header.get());
        }
        return ok();
    }

    // Writes the central directory; the archive is complete only once this succeeds.
    Result<void> close() {
        if (archive_write_close(handle_.get()) != ARCHIVE_OK) {
            return path_error(shown_, last_error(handle_.get()));
        }
        return ok();
    }

private:
    Result<void> write_header(struct archive_entry* header) {
        if (archive_write_header(handle_.get(), header) < ARCHIVE_WARN) {
            return path_error(shown_, last_error(handle_.get()));
        }
        return ok();
    }

    Result<void> add_file(const FolderEntry& entry, struct archive_entry* header) {
        const UniqueFd file(::open(entry.absolute.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!file.valid()) return path_error(entry.absolute, errno);
        if (auto written = write_header(header); !written) return written;
        std::vector<char> buffer(kChunk);
        off_t total = 0;
        while (true) {
            const ssize_t got = ::read(file.get(), buffer.data(), buffer.size());
            if (got == 0) break;
            if (got < 0) {
                if (errno == EINTR) continue;
                return path_error(entry.absolute, errno);
            }
            total += got;
            if (archive_write_data(handle_.get(), buffer.data(), static_cast<std::size_t>(got)) <
                0) {
                return path_error(shown_, last_error(handle_.get()));
            }
        }
        // The header announced the size seen by the walk; a file that changed meanwhile would
        // be stored cut or padded.
        if (total != entry.info.st_size) {
            return path_error(entry.absolute, "changed while it was being read");
        }
        return ok();
    }

    WriteHandle handle_;
    fs::path shown_;
    Result<void> opened_ = ok();
};

}  // namespace

Result<void> zip_folder(const fs::path& folder, const fs::path& zip) {
    if (auto found = require_folder(folder); !found) return found;
    return publish_new(zip, [&](const fs::path& staged) -> Result<void> {
        ZipWriter writer(staged, zip);
        if (auto opened = writer.opened(); !opened) return opened;
        auto walked =
            walk_folder(folder, [&](const FolderEntry& entry) { return writer.add(entry); });
        if (!walked) return walked;
        return writer.close();
    });
}

}  // namespace vh::archive
