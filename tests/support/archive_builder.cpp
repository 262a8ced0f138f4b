#include "support/archive_builder.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "archive/libarchive_handles.hpp"
#include "support/temp_dir.hpp"

namespace vh::test {
namespace {

[[noreturn]] void fail(struct archive* handle, const std::string& what) {
    throw std::runtime_error(what + ": " + archive::last_error(handle));
}

la_ssize_t append(struct archive*, void* bytes, const void* data, std::size_t size) {
    static_cast<std::string*>(bytes)->append(static_cast<const char*>(data), size);
    return static_cast<la_ssize_t>(size);
}

void set_format(struct archive* writer, ArchiveFormat format) {
    switch (format) {
        case ArchiveFormat::Zip:
            archive_write_set_format_zip(writer);
            return;
        case ArchiveFormat::TarGz:
            archive_write_set_format_pax_restricted(writer);
            archive_write_add_filter_gzip(writer);
            return;
        case ArchiveFormat::TarXz:
            archive_write_set_format_pax_restricted(writer);
            archive_write_add_filter_xz(writer);
            return;
    }
}

void fill(struct archive_entry* header, const ArchiveEntry& entry) {
    archive_entry_set_pathname(header, entry.name.c_str());
    archive_entry_set_perm(header, entry.mode);
    archive_entry_set_mtime(header, 1'700'000'000, 0);
    archive_entry_set_size(header, 0);
    switch (entry.kind) {
        case ArchiveEntry::Kind::File:
            archive_entry_set_filetype(header, AE_IFREG);
            archive_entry_set_size(header, static_cast<la_int64_t>(entry.data.size()));
            break;
        case ArchiveEntry::Kind::Folder:
            archive_entry_set_filetype(header, AE_IFDIR);
            break;
        case ArchiveEntry::Kind::Link:
            archive_entry_set_filetype(header, AE_IFLNK);
            archive_entry_set_symlink(header, entry.data.c_str());
            break;
        case ArchiveEntry::Kind::HardLink:
            archive_entry_set_filetype(header, AE_IFREG);
            archive_entry_set_hardlink(header, entry.data.c_str());
            break;
        case ArchiveEntry::Kind::Fifo:
            archive_entry_set_filetype(header, AE_IFIFO);
            break;
    }
}

}  // namespace

std::string build_archive(const std::vector<ArchiveEntry>& entries, ArchiveFormat format) {
    std::string bytes;
    archive::WriteHandle writer(archive_write_new());
    set_format(writer.get(), format);
    if (archive_write_open(writer.get(), &bytes, nullptr, append, nullptr) != ARCHIVE_OK) {
        fail(writer.get(), "open");
    }
    for (const ArchiveEntry& entry : entries) {
        archive::EntryHandle header(archive_entry_new());
        fill(header.get(), entry);
        if (archive_write_header(writer.get(), header.get()) < ARCHIVE_WARN) {
            fail(writer.get(), "header " + entry.name);
        }
        if (entry.kind == ArchiveEntry::Kind::File && !entry.data.empty() &&
            archive_write_data(writer.get(), entry.data.data(), entry.data.size()) < 0) {
            fail(writer.get(), "data " + entry.name);
        }
    }
    if (archive_write_close(writer.get()) != ARCHIVE_OK) fail(writer.get(), "close");
    return bytes;
}

void write_archive(const std::filesystem::path& path, const std::vector<ArchiveEntry>& entries,
                   ArchiveFormat format) {
    write_file(path, build_archive(entries, format));
}

std::vector<std::string> archive_names(const std::filesystem::path& path) {
    archive::ReadHandle reader(archive_read_new());
    archive_read_support_format_all(reader.get());
    archive_read_support_filter_all(reader.get());
    if (archive_read_open_filename(reader.get(), path.c_str(), 16384) != ARCHIVE_OK) {
        fail(reader.get(), "open " + path.string());
    }
    std::vector<std::string> names;
    struct archive_entry* entry = nullptr;
    while (true) {
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF) break;
        if (status < ARCHIVE_WARN) fail(reader.get(), "read " + path.string());
        names.emplace_back(archive_entry_pathname(entry));
    }
    return names;
}

std::map<std::string, std::string> folder_tree(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> tree;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        const std::string relative = item.path().lexically_relative(folder).generic_string();
        const fs::file_status status = item.symlink_status();
        if (fs::is_symlink(status)) {
            tree[relative] = "link -> " + fs::read_symlink(item.path()).string();
        } else if (fs::is_directory(status)) {
            tree[relative] = "folder";
        } else {
            const std::string bytes = read_file(item.path()).value_or("");
            char mode[8];
            std::snprintf(mode, sizeof mode, "%03o",
                          static_cast<unsigned>(status.permissions()) & 0777U);
            tree[relative] = "file " + std::string(mode) + ": " + bytes;
        }
    }
    return tree;
}

std::string file_text(unsigned mode, const std::string& bytes) {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    char text[8];
    std::snprintf(text, sizeof text, "%03o", mode & ~static_cast<unsigned>(mask) & 0777U);
    return "file " + std::string(text) + ": " + bytes;
}

std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        names.push_back(item.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace vh::test
