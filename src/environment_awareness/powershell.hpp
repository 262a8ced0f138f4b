#pragma once
// The program's PowerShell forms, kept for a system that has PowerShell: chosen only when the
// environment variable VH_POWERSHELL is exactly "1". Otherwise the Linux forms run.

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.hpp"

namespace vh::environment_awareness {

// VH_POWERSHELL is exactly "1" (a null environment: no).
bool powershell_enabled(const platform::Platform& platform);

// Runs `powershell` from the environment's PATH with argv ["-NoProfile", "-Command", command],
// an empty stdin and both streams captured, and waits for it. Its standard output, decoded as
// UTF-8 with replacement and trimmed, when it started and exited with 0; none otherwise.
std::optional<std::string> run_powershell(const platform::Platform& platform,
                                          std::string_view command);

}  // namespace vh::environment_awareness
