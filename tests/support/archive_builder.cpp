#include "support/archive_builder.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <memory>
#include <stdexcept>

namespace vh::test {
namespace {

struct WriterCleanup {
    void operator()(struct archive* writer) const { archive_write_free(writer); }
};
struct EntryCleanup {
    void operator()(archive_entry* entry) const { archive_entry_free(entry); }
};

la_ssize_t append(struct archive*, void* user, const void* data, std::size_t size) {
    static_cast<std::string*>(user)->append(static_cast<const char*>(data), size);
    return static_cast<la_ssize_t>(size);
}

void check(struct archive* writer, int status) {
    if (status < ARCHIVE_WARN) {
        const char* text = archive_error_string(writer);
        throw std::runtime_error(std::string("archive: ") + (text ? text : "unknown error"));
    }
}

mode_t file_type(ArchiveItem::Kind kind) {
    switch (kind) {
        case ArchiveItem::Kind::Folder: return AE_IFDIR;
        case ArchiveItem::Kind::Symlink: return AE_IFLNK;
        case ArchiveItem::Kind::Fifo: return AE_IFIFO;
        case ArchiveItem::Kind::File:
        case ArchiveItem::Kind::Hardlink: return AE_IFREG;
    }
    return AE_IFREG;
}

}  // namespace

std::string build_archive(const std::vector<ArchiveItem>& items, ArchiveFormat format) {
    std::string bytes;
    const std::unique_ptr<struct archive, WriterCleanup> writer(archive_write_new());
    switch (format) {
        case ArchiveFormat::TarGz:
            archive_write_set_format_pax_restricted(writer.get());
            archive_write_add_filter_gzip(writer.get());
            break;
        case ArchiveFormat::TarXz:
            archive_write_set_format_pax_restricted(writer.get());
            archive_write_add_filter_xz(writer.get());
            break;
        case ArchiveFormat::Zip:
            archive_write_set_format_zip(writer.get());
            break;
    }
    check(writer.get(), archive_write_open(writer.get(), &bytes, nullptr, append, nullptr));
    for (const ArchiveItem& item : items) {
        const std::unique_ptr<archive_entry, EntryCleanup> entry(archive_entry_new());
        archive_entry_set_pathname(entry.get(), item.path.c_str());
        archive_entry_set_filetype(entry.get(), file_type(item.kind));
        archive_entry_set_perm(entry.get(), item.mode);
        archive_entry_set_size(entry.get(), 0);
        if (item.kind == ArchiveItem::Kind::File) {
            archive_entry_set_size(entry.get(), static_cast<la_int64_t>(item.data.size()));
        } else if (item.kind == ArchiveItem::Kind::Symlink) {
            archive_entry_set_symlink(entry.get(), item.link.c_str());
        } else if (item.kind == ArchiveItem::Kind::Hardlink) {
            archive_entry_set_hardlink(entry.get(), item.link.c_str());
        }
        check(writer.get(), archive_write_header(writer.get(), entry.get()));
        if (!item.data.empty() && item.kind == ArchiveItem::Kind::File) {
            const auto written = archive_write_data(writer.get(), item.data.data(), item.data.size());
            if (written < 0) check(writer.get(), ARCHIVE_FATAL);
        }
    }
    check(writer.get(), archive_write_close(writer.get()));
    return bytes;
}

}  // namespace vh::test
