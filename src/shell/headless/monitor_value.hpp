#pragma once
// The headless shell's one monitor: 1920x1080 at scale 1.0 with its origin at (0, 0), or the
// value of VH_HEADLESS_MONITOR, "WIDTHxHEIGHT@SCALE" (whole numbers 1-65535, a finite scale
// above 0).

#include <optional>
#include <string>

#include "core/result.hpp"
#include "platform/env.hpp"
#include "shell/window_options.hpp"

namespace vh::shell::headless {

inline constexpr const char* kMonitorVariable = "VH_HEADLESS_MONITOR";

MonitorInfo default_monitor();

// An unusable value fails with
// `invalid VH_HEADLESS_MONITOR "<value>" (expected WIDTHxHEIGHT@SCALE)`.
Result<MonitorInfo> parse_monitor_value(const std::string& value);

// The variable's monitor when it is set (and not empty), else the default one. A null
// environment counts as an empty one.
Result<MonitorInfo> monitor_from_env(const platform::Env* env);

}  // namespace vh::shell::headless
