#include "dependencies/download_file.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <system_error>

#include "platform/files.hpp"
#include "platform/linux/fd_io.hpp"
#include "platform/linux/unique_fd.hpp"
#include "platform/web_address.hpp"
#include "text/numbers.hpp"
#include "text/os_error.hpp"

namespace vh::dependencies {
namespace {

using platform::linux_impl::UniqueFd;

std::string lower_hex(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return lower;
}

Error save_error(const std::filesystem::path& path, int error_number) {
    return err("Failed to save " + path.string() + ": " + text::os_error_text(error_number));
}

// The .part file: made afresh, private, never through a link; deleted unless published.
class PartFile {
public:
    static Result<PartFile> create(std::filesystem::path path) {
        // A .part left by an earlier run is never resumed: its bytes are not known to be good.
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) return save_error(path, errno);
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) return save_error(path, errno);
        return PartFile(std::move(path), fd);
    }

    PartFile(PartFile&& other) noexcept
        : path_(std::move(other.path_)), fd_(std::move(other.fd_)),
          owned_(std::exchange(other.owned_, false)) {}
    PartFile& operator=(PartFile&&) = delete;
    ~PartFile() {
        if (owned_) ::unlink(path_.c_str());
    }

    const std::filesystem::path& path() const { return path_; }
    int fd() const { return fd_.get(); }

    // Syncs and closes the file; 0 or the errno of the failure.
    int finish() {
        if (::fsync(fd_.get()) != 0) return errno;
        // A delayed write error may show only at close.
        if (::close(fd_.release()) != 0) return errno;
        return 0;
    }

    // The file now has its final name (or was given up): it is no longer deleted.
    void published() { owned_ = false; }

private:
    PartFile(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}

    std::filesystem::path path_;
    UniqueFd fd_;
    bool owned_ = true;
};

class Sha256 {
public:
    Sha256() { crypto_hash_sha256_init(&state_); }
    void update(std::string_view bytes) {
        crypto_hash_sha256_update(&state_, reinterpret_cast<const unsigned char*>(bytes.data()),
                                  bytes.size());
    }
    std::string hex() {
        unsigned char digest[crypto_hash_sha256_BYTES];
        crypto_hash_sha256_final(&state_, digest);
        char text[crypto_hash_sha256_BYTES * 2 + 1];
        sodium_bin2hex(text, sizeof text, digest, sizeof digest);
        return text;
    }

private:
    crypto_hash_sha256_state state_{};
};

std::string seconds_text(std::chrono::milliseconds window) {
    return text::format_real(static_cast<double>(window.count()) / 1000.0);
}

}  // namespace

Result<void> download_file(platform::HttpClient& http, const ManifestEntry& source,
                           const std::filesystem::path& destination, const TransferLimits& limits,
                           const ReceivedFn& on_received) {
    const std::string name = destination.filename().string();
    const auto failed = [&](const std::string& why) {
        return err("Failed to download " + name + ": " + why);
    };
    const std::string too_large =
        "more than its pinned size of " + std::to_string(source.size) + " bytes";

    auto part = PartFile::create(std::filesystem::path(destination.string() + ".part"));
    if (!part) return err(part.error());

    // The first reason the transfer was stopped, in this function's own words.
    std::optional<Error> stopped;
    std::uint64_t received = 0;
    Sha256 hash;
    const bool loopback_source = platform::is_loopback_http(source.url);
    const platform::HttpDownload download{
        .on_head =
            [&](const platform::HttpResponseHead& head) {
                if (head.status != 200) {
                    stopped = failed("the server answered " + std::to_string(head.status));
                } else if (head.content_length && *head.content_length > source.size) {
                    stopped = failed(too_large);
                }
                return !stopped;
            },
        .on_body =
            [&](std::string_view chunk) {
                if (chunk.size() > source.size - received) {
                    stopped = failed(too_large);
                    return false;
                }
                if (const int error = platform::linux_impl::write_all(part->fd(), chunk)) {
                    stopped = save_error(part->path(), error);
                    return false;
                }
                hash.update(chunk);
                received += chunk.size();
                if (on_received) on_received(received);
                return true;
            },
        .on_redirect =
            [loopback_source](std::string_view url) {
                const auto address = platform::parse_web_address(url);
                if (!address) return false;
                if (address->scheme == "https") return true;
                return loopback_source && platform::is_loopback_http(url);
            },
    };
    const platform::HttpRequest request{
        .url = source.url,
        .connect_timeout = limits.connect_timeout,
        .total_timeout = std::chrono::milliseconds(0),
        .max_redirects = limits.max_redirects,
        .stall_bytes = limits.stall_bytes,
        .stall_window = limits.stall_window,
    };
    auto head = http.stream(request, download);
    if (stopped) return *stopped;
    if (!head) {
        if (head.error() == platform::kHttpStalled) {
            return failed("the download stalled (under " + std::to_string(limits.stall_bytes) +
                          " bytes in " + seconds_text(limits.stall_window) + " s)");
        }
        return failed(head.error());
    }
    if (head->status != 200) return failed("the server answered " + std::to_string(head->status));

    const std::string expected = lower_hex(source.sha256);
    const std::string got = hash.hex();
    if (got != expected) {
        return failed("checksum mismatch (expected " + expected + ", got " + got + ")");
    }
    if (const int error = part->finish()) return save_error(part->path(), error);

    auto placed = platform::rename_no_replace(part->path(), destination);
    if (!placed) {
        // A file that appeared under the final name meanwhile (another process fetching the
        // same part) is kept; this copy goes.
        std::error_code ignored;
        if (std::filesystem::exists(destination, ignored)) return ok();
        return err("Failed to save " + destination.string() + ": " + placed.error());
    }
    part->published();
    return ok();
}

}  // namespace vh::dependencies
