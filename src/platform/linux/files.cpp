#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "platform/linux/fd_io.hpp"
#include "platform/files.hpp"
#include "platform/linux/unique_fd.hpp"
#include "platform/whole_file.hpp"
#include "text/os_error.hpp"

namespace vh::platform {
namespace {

using linux_impl::UniqueFd;

constexpr std::size_t kCopyChunk = 256 * 1024;

Error os_error(int error_number) { return err(text::os_error_text(error_number)); }

// 0 or the errno of the failure.
int rename_without_replacing(const char* from, const char* to) {
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    const int error = errno;
    // Some file systems cannot rename with RENAME_NOREPLACE. link() refuses an existing target
    // just as atomically, but works for regular files only.
    if (error != EINVAL && error != ENOSYS) return error;
    struct stat info {};
    if (::lstat(from, &info) != 0 || !S_ISREG(info.st_mode)) return error;
    if (::link(from, to) != 0) return errno;
    if (::unlink(from) != 0) {
        const int unlink_error = errno;
        ::unlink(to);
        return unlink_error;
    }
    return 0;
}

// Removes the temporary file unless it was published.
class TempFile {
public:
    explicit TempFile(std::string path) : path_(std::move(path)) {}
    ~TempFile() {
        if (!published_) ::unlink(path_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& path() const { return path_; }
    void published() { published_ = true; }

private:
    std::string path_;
    bool published_ = false;
};

// 0 or the errno of the failure.
int copy_bytes(int from, int to) {
    std::vector<char> buffer(kCopyChunk);
    while (true) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got == 0) return 0;
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (const int error = linux_impl::write_all(to, buffer.data(), static_cast<std::size_t>(got))) {
            return error;
        }
    }
}

// The mkostemp pattern of a temporary file beside the target, so publishing it is a rename
// within one folder.
std::string temp_pattern_beside(const std::filesystem::path& to, std::string_view tag) {
    const auto folder = to.has_parent_path() ? to.parent_path() : std::filesystem::path(".");
    return (folder / ("." + to.filename().string() + ".vh-" + std::string(tag) + "-XXXXXX"))
        .string();
}

bool exists_no_follow(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

Result<TempDir> make_private_temp_dir(std::string_view prefix) {
    std::error_code error;
    const auto base = std::filesystem::temp_directory_path(error);
    if (error) return os_error(error.value());
    return make_private_temp_dir(base, prefix);
}

Result<TempDir> make_private_temp_dir(const std::filesystem::path& base, std::string_view prefix) {
    if (prefix.find('/') != std::string_view::npos) return os_error(EINVAL);
    std::string pattern = (base / std::string(prefix)).string() + "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return os_error(errno);
    return TempDir(std::filesystem::path(pattern));
}

Result<std::vector<std::byte>> read_whole_file(const std::filesystem::path& path) {
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.valid()) return os_error(errno);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return os_error(errno);
    if (S_ISDIR(info.st_mode)) return os_error(EISDIR);
    std::vector<std::byte> bytes;
    // The size is a first guess only: the file may grow or shrink while it is read.
    bytes.reserve(static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)));
    std::vector<std::byte> buffer(kCopyChunk);
    while (true) {
        const ssize_t got = ::read(file.get(), buffer.data(), buffer.size());
        if (got == 0) return bytes;
        if (got < 0) {
            if (errno == EINTR) continue;
            return os_error(errno);
        }
        bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + got);
    }
}

Result<void> remove_file(const std::filesystem::path& path) {
    if (::remove(path.c_str()) != 0) return os_error(errno);
    return ok();
}

Result<void> rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (const int error = rename_without_replacing(from.c_str(), to.c_str())) {
        return os_error(error);
    }
    return ok();
}

Result<void> copy_file_no_replace(const std::filesystem::path& from,
                                  const std::filesystem::path& to) {
    const UniqueFd source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (!source.valid()) return os_error(errno);
    struct stat info {};
    if (::fstat(source.get(), &info) != 0) return os_error(errno);
    if (S_ISDIR(info.st_mode)) return os_error(EISDIR);
    if (!S_ISREG(info.st_mode)) return os_error(EINVAL);
    // Checked again, atomically, when the copy is published; this spares a useless copy.
    if (exists_no_follow(to)) return os_error(EEXIST);

    std::string pattern = temp_pattern_beside(to, "copy");
    UniqueFd target(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!target.valid()) return os_error(errno);
    TempFile temp(pattern);

    if (::fchmod(target.get(), info.st_mode & 07777) != 0) return os_error(errno);
    if (const int error = copy_bytes(source.get(), target.get())) return os_error(error);
    if (::fsync(target.get()) != 0) return os_error(errno);
    // A delayed write error may show only at close.
    if (::close(target.release()) != 0) return os_error(errno);

    if (auto published = rename_no_replace(temp.path(), to); !published) return published;
    temp.published();
    return ok();
}

Result<void> write_file_replacing(const std::filesystem::path& path, std::string_view bytes) {
    std::string pattern = temp_pattern_beside(path, "write");
    UniqueFd target(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!target.valid()) return os_error(errno);
    TempFile temp(pattern);
    if (::fchmod(target.get(), 0644) != 0) return os_error(errno);
    if (const int error = linux_impl::write_all(target.get(), bytes)) return os_error(error);
    if (::fsync(target.get()) != 0) return os_error(errno);
    if (::close(target.release()) != 0) return os_error(errno);
    if (::rename(temp.path().c_str(), path.c_str()) != 0) return os_error(errno);
    temp.published();
    return ok();
}

Result<void> move_no_replace(const std::filesystem::path& from, const std::filesystem::path& to,
                             MoveMethod method) {
    if (method == MoveMethod::Rename) {
        const int error = rename_without_replacing(from.c_str(), to.c_str());
        if (error == 0) return ok();
        if (error != EXDEV) return os_error(error);
    }
    if (auto copied = copy_file_no_replace(from, to); !copied) return copied;

    // The copy is synced and published; make sure it holds every byte before the source goes.
    struct stat source_info {};
    struct stat target_info {};
    if (::stat(from.c_str(), &source_info) != 0) return os_error(errno);
    if (::stat(to.c_str(), &target_info) != 0) return os_error(errno);
    if (source_info.st_size != target_info.st_size) return os_error(EIO);
    if (::unlink(from.c_str()) != 0) return os_error(errno);
    return ok();
}

}  // namespace vh::platform
