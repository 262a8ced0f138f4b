#pragma once
// The developer console's feed: one "dev-log" event per entry. Works from any thread, takes no
// lock and never fails towards its caller.

#include <chrono>
#include <cstdint>
#include <string_view>

#include "core/json.hpp"
#include "shell/app_handle.hpp"

namespace vh::dev_log {

inline constexpr const char* kDevLogEvent = "dev-log";

// Whole milliseconds since 1970-01-01 UTC, truncated; 0 for a reading before the epoch.
std::uint64_t epoch_millis(std::chrono::system_clock::time_point now);

// The entry as sent: {level, message, tab, timestamp}, members in sorted order. Control
// characters in the message are escaped (text::escape_controls), so one entry shows as one
// line however the console renders it.
Json dev_log_payload(std::string_view tab, std::string_view level, std::string_view message,
                     std::uint64_t timestamp);

// Sends one entry stamped with the application clock's wall time. A failed send is dropped.
void log_dev_event(const shell::AppHandle& app, std::string_view tab, std::string_view level,
                   std::string_view message);

}  // namespace vh::dev_log
