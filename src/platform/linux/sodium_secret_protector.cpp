#include "platform/linux/sodium_secret_protector.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/fd_io.hpp"
#include "platform/files.hpp"
#include "platform/private_files.hpp"
#include "platform/linux/unique_fd.hpp"
#include "text/encoding.hpp"
#include "text/os_error.hpp"

namespace vh::platform {
namespace {

using linux_impl::UniqueFd;

constexpr std::string_view kPrefix = "vh1:";
constexpr std::size_t kNonceSize = crypto_secretbox_NONCEBYTES;
constexpr std::size_t kMacSize = crypto_secretbox_MACBYTES;
constexpr std::size_t kKeyFileSize = crypto_secretbox_KEYBYTES;

// libsodium must be started once before its random source is used; starting is thread-safe.
bool sodium_ready() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// 0 once exactly kKeyFileSize bytes are in `key`. A symbolic link is refused (ELOOP); anything
// but a regular file of exactly that size is unusable (EINVAL).
int read_key_file(const std::filesystem::path& file, unsigned char* key) {
    const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) return errno;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return errno;
    if (!S_ISREG(info.st_mode) || info.st_size != static_cast<off_t>(kKeyFileSize)) return EINVAL;
    std::size_t done = 0;
    while (done < kKeyFileSize) {
        const ssize_t got = ::read(fd.get(), key + done, kKeyFileSize - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        if (got == 0) return EINVAL;
        done += static_cast<std::size_t>(got);
    }
    return 0;
}

// Writes a fresh random key to a 0600 temporary file beside the key file and publishes it
// without replacing anything. When another process published its key first, this one fails
// and the caller reads the winner's file.
Result<void> create_key_file(const std::filesystem::path& file) {
    const auto folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    if (auto made = make_private_folders(folder); !made) return made;

    std::string temp = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
    UniqueFd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (!fd.valid()) return err(text::os_error_text(errno));

    unsigned char fresh[kKeyFileSize];
    randombytes_buf(fresh, sizeof fresh);
    // mkostemp's 0600 is cut by the umask like any other.
    int error = ::fchmod(fd.get(), private_mode(PrivateKind::File)) == 0 ? 0 : errno;
    if (error == 0) error = linux_impl::write_all(fd.get(), fresh, sizeof fresh);
    sodium_memzero(fresh, sizeof fresh);
    if (error == 0 && ::fsync(fd.get()) != 0) error = errno;
    // A delayed write error may show only at close.
    if (error == 0 && ::close(fd.release()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        return err(text::os_error_text(error));
    }
    auto published = rename_no_replace(temp, file);
    if (!published) {
        ::unlink(temp.c_str());
        return published;
    }
    // The new name is made durable too: a key lost in a crash would leave every sealed secret
    // unreadable. A folder that cannot be synced still holds a usable key, so this is best effort.
    const UniqueFd folder_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder_fd.valid()) ::fsync(folder_fd.get());
    return ok();
}

std::string key_file_error(const std::filesystem::path& file, int error) {
    if (error == EINVAL) {
        return "secret key file " + file.string() + " is unusable: it must be a file of " +
               std::to_string(kKeyFileSize) + " bytes";
    }
    return "cannot read the secret key file " + file.string() + ": " +
           text::os_error_text(error);
}

}  // namespace

SodiumSecretProtector::SodiumSecretProtector(std::filesystem::path key_file)
    : key_file_(std::move(key_file)) {}

SodiumSecretProtector::~SodiumSecretProtector() { sodium_memzero(key_.data(), key_.size()); }

Result<const SodiumSecretProtector::Key*> SodiumSecretProtector::key_locked(bool create) {
    static_assert(kKeySize == kKeyFileSize);
    if (key_loaded_) return &key_;
    int error = read_key_file(key_file_, key_.data());
    if (error == ENOENT && create) {
        const auto created = create_key_file(key_file_);
        error = read_key_file(key_file_, key_.data());
        if (error != 0 && !created) {
            sodium_memzero(key_.data(), key_.size());
            return err("cannot create the secret key file " + key_file_.string() + ": " +
                       created.error());
        }
    }
    if (error != 0) {
        sodium_memzero(key_.data(), key_.size());
        return err(key_file_error(key_file_, error));
    }
    key_loaded_ = true;
    return &key_;
}

Result<std::string> SodiumSecretProtector::protect(std::string_view plain) {
    if (plain.empty()) return std::string();
    if (!sodium_ready()) return err("cannot protect the secret: libsodium did not start");

    std::string sealed(kNonceSize + kMacSize + plain.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    randombytes_buf(nonce, kNonceSize);
    {
        const std::lock_guard lock(mutex_);
        const auto key = key_locked(true);
        if (!key) return err(key.error());
        crypto_secretbox_easy(nonce + kNonceSize,
                              reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
                              nonce, (*key)->data());
    }
    return std::string(kPrefix) + text::base64_encode(sealed);
}

bool SodiumSecretProtector::has_sealed_form(std::string_view stored) {
    return stored.starts_with(kPrefix);
}

std::optional<std::string> SodiumSecretProtector::unprotect(std::string_view stored) {
    if (!has_sealed_form(stored)) return std::nullopt;
    const auto sealed = text::base64_decode(stored.substr(kPrefix.size()));
    if (!sealed || sealed->size() < kNonceSize + kMacSize) return std::nullopt;
    if (!sodium_ready()) return std::nullopt;

    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed->data());
    std::string plain(sealed->size() - kNonceSize - kMacSize, '\0');
    const std::lock_guard lock(mutex_);
    const auto key = key_locked(false);
    if (!key) return std::nullopt;
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                   nonce + kNonceSize, sealed->size() - kNonceSize, nonce,
                                   (*key)->data()) != 0) {
        return std::nullopt;
    }
    return plain;
}

}  // namespace vh::platform
