#include "shell/headless/monitor_value.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace vh::shell::headless {

namespace {

// The whole of `text` as a number from 1 to 65535.
std::optional<std::uint32_t> read_side(std::string_view text) {
    std::uint32_t value = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || stop != text.data() + text.size()) return std::nullopt;
    if (value < 1 || value > 65535) return std::nullopt;
    return value;
}

// The whole of `text` as a finite number above 0.
std::optional<double> read_scale(std::string_view text) {
    double value = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || stop != text.data() + text.size()) return std::nullopt;
    if (!std::isfinite(value) || value <= 0) return std::nullopt;
    return value;
}

}  // namespace

MonitorInfo default_monitor() { return MonitorInfo{1920, 1080, 1.0, 0, 0}; }

Result<MonitorInfo> parse_monitor_value(const std::string& value) {
    const std::string_view text = value;
    const auto cross = text.find('x');
    const auto at = text.find('@');
    if (cross != std::string_view::npos && at != std::string_view::npos && cross < at) {
        const auto width = read_side(text.substr(0, cross));
        const auto height = read_side(text.substr(cross + 1, at - cross - 1));
        const auto scale = read_scale(text.substr(at + 1));
        if (width && height && scale) return MonitorInfo{*width, *height, *scale, 0, 0};
    }
    return err(std::string("invalid ") + kMonitorVariable + " \"" + value +
               "\" (expected WIDTHxHEIGHT@SCALE)");
}

Result<MonitorInfo> monitor_from_env(const platform::Env* env) {
    const auto value = env != nullptr ? env->get(kMonitorVariable) : std::nullopt;
    if (!value || value->empty()) return default_monitor();
    return parse_monitor_value(*value);
}

}  // namespace vh::shell::headless
