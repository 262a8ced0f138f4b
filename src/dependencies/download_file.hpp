#pragma once
// Fetching one pinned file: its bytes go to "<destination>.part" (a private file made afresh),
// are hashed while they are written, and the file takes its final name only once the server
// answered 200, it stayed within the pinned size and its SHA-256 matches. Any failure deletes
// the .part; a destination that appeared meanwhile is kept.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "core/result.hpp"
#include "dependencies/dependency_manifest.hpp"
#include "platform/http_client.hpp"

namespace vh::dependencies {

// How a download is carried: the connect limit, the redirects followed, and the least progress
// a transfer must make (fewer than stall_bytes within stall_window ends it). There is no limit
// on the whole transfer.
struct TransferLimits {
    std::chrono::milliseconds connect_timeout{std::chrono::seconds(10)};
    int max_redirects = 5;
    std::uint64_t stall_bytes = 1024;
    std::chrono::milliseconds stall_window{std::chrono::seconds(120)};
};

// Told the body bytes received so far, after each piece is written.
using ReceivedFn = std::function<void(std::uint64_t received)>;

// Downloads `source` to `destination`. Redirects lead only to https addresses, or to loopback
// http ones when the source itself is loopback http. Errors name the file by its saved name:
// "Failed to download <name>: " followed by the transport's text, "the server answered
// <status>", "more than its pinned size of <n> bytes", "checksum mismatch (expected <hex>, got
// <hex>)" or "the download stalled (under <n> bytes in <s> s)"; a file that cannot be written
// gives "Failed to save <path>: <OS text>".
Result<void> download_file(platform::HttpClient& http, const ManifestEntry& source,
                           const std::filesystem::path& destination,
                           const TransferLimits& limits = {}, const ReceivedFn& on_received = {});

}  // namespace vh::dependencies
