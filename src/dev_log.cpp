#include "dev_log.hpp"

#include <string>

#include "text/debug_quote.hpp"

namespace vh::dev_log {

std::uint64_t epoch_millis(std::chrono::system_clock::time_point now) {
    const auto since_epoch = now.time_since_epoch();
    if (since_epoch.count() < 0) return 0;
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count());
}

Json dev_log_payload(std::string_view tab, std::string_view level, std::string_view message,
                     std::uint64_t timestamp) {
    Json payload = Json::object();
    payload["level"] = std::string(level);
    payload["message"] = text::escape_controls(message);
    payload["tab"] = std::string(tab);
    payload["timestamp"] = timestamp;
    return payload;
}

void log_dev_event(const shell::AppHandle& app, std::string_view tab, std::string_view level,
                   std::string_view message) {
    const auto& clock = app.platform().clock;
    const auto now = clock ? clock->system_now() : std::chrono::system_clock::now();
    const Json payload = dev_log_payload(tab, level, message, epoch_millis(now));
    // The entry is best effort: a shell that cannot take it loses it.
    try {
        app.emit(kDevLogEvent, OrderedJson(payload));
    } catch (...) {
        // Dropped: the caller never learns of a failed entry.
    }
}

}  // namespace vh::dev_log
