#include "platform/private_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/unique_fd.hpp"
#include "text/os_error.hpp"

namespace vh::platform {
namespace {

using linux_impl::UniqueFd;

constexpr mode_t kNotOwnerBits = 077;

Result<void> failure(int error) { return err(text::os_error_text(error)); }

// 0 or the errno of the failure. mkdir's mode is cut by the umask, so a folder this call made
// is given its mode again; one that existed is not touched.
int make_folder(const std::filesystem::path& folder) {
    if (::mkdir(folder.c_str(), 0700) == 0) {
        return ::chmod(folder.c_str(), 0700) == 0 ? 0 : errno;
    }
    return errno == EEXIST ? 0 : errno;
}

int make_folders(const std::filesystem::path& folder) {
    const int error = make_folder(folder);
    if (error != ENOENT) return error;
    const auto parent = folder.parent_path();
    if (parent.empty() || parent == folder) return ENOENT;
    if (const int above = make_folders(parent)) return above;
    return make_folder(folder);
}

}  // namespace

mode_t private_mode(PrivateKind kind) { return kind == PrivateKind::File ? 0600 : 0700; }

Result<void> make_private_folders(const std::filesystem::path& folder) {
    if (const int error = make_folders(folder)) return failure(error);
    return ok();
}

Result<void> make_private_file(const std::filesystem::path& file) {
    const UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                             private_mode(PrivateKind::File)));
    if (!fd.valid()) {
        if (errno != EEXIST) return failure(errno);
        struct stat info {};
        if (::lstat(file.c_str(), &info) != 0) return failure(errno);
        if (S_ISLNK(info.st_mode)) return failure(ELOOP);
        if (!S_ISREG(info.st_mode)) return failure(EEXIST);
        auto narrowed = narrow_to_private(file);
        if (!narrowed) return err(narrowed.error());
        return ok();
    }
    // The umask may have taken the owner's bits too.
    if (::fchmod(fd.get(), private_mode(PrivateKind::File)) != 0) return failure(errno);
    return ok();
}

Result<void> set_private_mode(const std::filesystem::path& entry, PrivateKind kind) {
    struct stat info {};
    if (::lstat(entry.c_str(), &info) != 0) return failure(errno);
    if (S_ISLNK(info.st_mode)) return failure(ELOOP);
    if (::chmod(entry.c_str(), private_mode(kind)) != 0) return failure(errno);
    return ok();
}

Result<std::optional<mode_t>> narrow_to_private(const std::filesystem::path& entry) {
    struct stat info {};
    if (::lstat(entry.c_str(), &info) != 0) return err(text::os_error_text(errno));
    if (S_ISLNK(info.st_mode)) return std::optional<mode_t>{};
    const mode_t mode = info.st_mode & 07777;
    if ((mode & kNotOwnerBits) == 0) return std::optional<mode_t>{};
    if (::chmod(entry.c_str(), mode & ~(kNotOwnerBits | S_ISUID | S_ISGID)) != 0) {
        return err(text::os_error_text(errno));
    }
    return std::optional<mode_t>(mode);
}

}  // namespace vh::platform
