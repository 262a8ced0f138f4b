#include "dependencies/extract_archive.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "text/os_error.hpp"

namespace vh::dependencies {
namespace {

constexpr std::size_t kReadBlock = 64 * 1024;
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

struct ReaderCleanup {
    void operator()(struct archive* reader) const { archive_read_free(reader); }
};
struct WriterCleanup {
    void operator()(struct archive* writer) const { archive_write_free(writer); }
};

std::string library_text(struct archive* handle) {
    const char* text = archive_error_string(handle);
    return text != nullptr ? std::string(text) : std::string("unknown error");
}

std::string size_text(std::uint64_t bytes) {
    if (bytes % kGiB == 0) return std::to_string(bytes / kGiB) + " GiB";
    return std::to_string(bytes) + " bytes";
}

// The path's components, with empty ones and "." dropped.
std::vector<std::string_view> split_path(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto end = path.find('/', start);
        const std::string_view part = path.substr(start, end == std::string_view::npos
                                                             ? std::string_view::npos
                                                             : end - start);
        if (!part.empty() && part != ".") parts.push_back(part);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return parts;
}

// The entry's components; none when one of them is "..".
std::optional<std::vector<std::string_view>> components(std::string_view path) {
    auto parts = split_path(path);
    for (const std::string_view part : parts) {
        if (part == "..") return std::nullopt;
    }
    return parts;
}

// A link target stays inside the archive's root when, read from the link's own folder, it
// never climbs above the root.
bool target_stays_inside(std::size_t link_depth, std::string_view target) {
    if (target.empty() || target.front() == '/') return false;
    std::size_t depth = link_depth;
    for (const std::string_view part : split_path(target)) {
        if (part != "..") {
            ++depth;
        } else if (depth == 0) {
            return false;
        } else {
            --depth;
        }
    }
    return true;
}

// A link that climbs out of the root through another link ("a -> ..", then "a/b -> ../..") looks
// contained to the lexical check; resolved on disk it does not. Every link is resolved once all
// are written; the first that leads outside names the failure.
std::optional<std::string> link_leading_outside(const std::filesystem::path& root) {
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(root, error), end; !error && it != end;
         it.increment(error)) {
        if (!it->is_symlink(error)) continue;
        const auto resolved = std::filesystem::weakly_canonical(it->path(), error);
        const auto inside = resolved.lexically_relative(root);
        if (error || inside.empty() || *inside.begin() == "..") {
            return it->path().lexically_relative(root).string();
        }
    }
    if (error) return root.string();
    return std::nullopt;
}

// Makes the folders above `target` that are missing, 0700, never through a link (a link there
// is left for libarchive to refuse). 0 or the errno of the failure.
int make_parents(const std::filesystem::path& root, const std::filesystem::path& target) {
    std::filesystem::path folder = root;
    for (const auto& part : target.parent_path().lexically_relative(root)) {
        if (part == ".") continue;
        folder /= part;
        struct stat info {};
        if (::lstat(folder.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode)) return 0;
            continue;
        }
        if (errno != ENOENT) return errno;
        if (::mkdir(folder.c_str(), 0700) != 0) return errno;
    }
    return 0;
}

enum class Verdict { Write, Skip, Unsafe };

// What to do with an entry, and where it goes under `folder`.
Verdict judge(struct archive_entry* entry, const std::filesystem::path& folder,
              std::filesystem::path& target) {
    const char* raw = archive_entry_pathname(entry);
    if (raw == nullptr || raw[0] == '\0' || raw[0] == '/') return Verdict::Unsafe;
    if (archive_entry_hardlink(entry) != nullptr) return Verdict::Unsafe;
    const auto parts = components(raw);
    if (!parts) return Verdict::Unsafe;

    const mode_t type = archive_entry_filetype(entry);
    if (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK) return Verdict::Unsafe;
    if (parts->empty()) return type == AE_IFDIR ? Verdict::Skip : Verdict::Unsafe;
    if (type == AE_IFLNK) {
        const char* link = archive_entry_symlink(entry);
        if (link == nullptr || !target_stays_inside(parts->size() - 1, link)) {
            return Verdict::Unsafe;
        }
    }
    target = folder;
    for (const std::string_view part : *parts) target /= std::string(part);
    return Verdict::Write;
}

}  // namespace

Result<void> extract_archive(const std::filesystem::path& archive,
                             const std::filesystem::path& folder, const ExtractLimits& limits) {
    const std::string name = archive.filename().string();
    const auto failed = [&](const std::string& why) {
        return err("Failed to extract " + name + ": " + why);
    };
    const auto over_limit = [&] {
        return failed("more than " + std::to_string(limits.max_entries) + " entries or " +
                      size_text(limits.max_bytes));
    };

    const std::unique_ptr<struct archive, ReaderCleanup> reader(archive_read_new());
    const std::unique_ptr<struct archive, WriterCleanup> writer(archive_write_disk_new());
    if (!reader || !writer) return failed("out of memory");
    archive_read_support_filter_gzip(reader.get());
    archive_read_support_filter_xz(reader.get());
    archive_read_support_filter_bzip2(reader.get());
    archive_read_support_format_tar(reader.get());
    archive_read_support_format_zip(reader.get());
    // Permissions exactly as set below (never widened by the umask or the archive), no owners,
    // and libarchive's own refusals of ".." and of writing through a symbolic link.
    archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_PERM |
                                                     ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                     ARCHIVE_EXTRACT_SECURE_SYMLINKS);
    if (archive_read_open_filename(reader.get(), archive.c_str(), kReadBlock) != ARCHIVE_OK) {
        return failed(library_text(reader.get()));
    }

    // Links above the folder are resolved away, so libarchive's refusal to write through a link
    // concerns only what the archive makes.
    std::error_code resolve_error;
    const std::filesystem::path root = std::filesystem::canonical(folder, resolve_error);
    if (resolve_error) return failed(text::os_error_text(resolve_error.value()));
    std::uint64_t entries = 0;
    std::uint64_t unpacked = 0;
    while (true) {
        struct archive_entry* entry = nullptr;
        const int next = archive_read_next_header(reader.get(), &entry);
        if (next == ARCHIVE_EOF) break;
        if (next < ARCHIVE_WARN) return failed(library_text(reader.get()));
        if (++entries > limits.max_entries) return over_limit();

        std::filesystem::path target;
        const Verdict verdict = judge(entry, root, target);
        if (verdict == Verdict::Unsafe) {
            const char* raw = archive_entry_pathname(entry);
            return failed("unsafe entry " + std::string(raw != nullptr ? raw : ""));
        }
        if (verdict == Verdict::Skip) continue;
        if (archive_entry_size_is_set(entry) != 0 && archive_entry_size(entry) > 0 &&
            static_cast<std::uint64_t>(archive_entry_size(entry)) > limits.max_bytes - unpacked) {
            return over_limit();
        }

        // Folders the archive does not list are made here, so they too are the owner's alone.
        if (const int error = make_parents(root, target)) {
            return failed(text::os_error_text(error));
        }
        archive_entry_set_pathname(entry, target.c_str());
        // A folder stays the owner's to fill and to remove; a file keeps its owner bits only.
        const bool is_folder = archive_entry_filetype(entry) == AE_IFDIR;
        archive_entry_set_perm(entry, is_folder ? 0700 : (archive_entry_perm(entry) & 0700));
        if (archive_write_header(writer.get(), entry) < ARCHIVE_WARN) {
            return failed(library_text(writer.get()));
        }
        while (true) {
            const void* block = nullptr;
            std::size_t size = 0;
            la_int64_t offset = 0;
            const int read = archive_read_data_block(reader.get(), &block, &size, &offset);
            if (read == ARCHIVE_EOF) break;
            if (read < ARCHIVE_WARN) return failed(library_text(reader.get()));
            if (size > limits.max_bytes - unpacked) return over_limit();
            unpacked += size;
            if (archive_write_data_block(writer.get(), block, size, offset) < ARCHIVE_WARN) {
                return failed(library_text(writer.get()));
            }
        }
        if (archive_write_finish_entry(writer.get()) < ARCHIVE_WARN) {
            return failed(library_text(writer.get()));
        }
    }
    if (archive_write_close(writer.get()) < ARCHIVE_WARN) return failed(library_text(writer.get()));
    if (const auto outside = link_leading_outside(root)) return failed("unsafe entry " + *outside);
    return ok();
}

}  // namespace vh::dependencies
