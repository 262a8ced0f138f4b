#pragma once
// The one opt-in to PowerShell and the one way a PowerShell command is started, shared by the
// plan-command shell and the browser tools' PowerShell forms.

#include <optional>
#include <string>
#include <string_view>

#include "platform/env.hpp"
#include "platform/process_runner.hpp"

namespace vh::platform {

// VH_POWERSHELL is exactly "1".
inline bool powershell_opted_in(const Env& env) {
    return env.get("VH_POWERSHELL") == std::optional<std::string>("1");
}

// `powershell -NoProfile -Command <command>`, the command as one argument (never split).
inline ProcessSpec powershell_job(std::string_view command) {
    ProcessSpec job;
    job.program = "powershell";
    job.args = {"-NoProfile", "-Command", std::string(command)};
    return job;
}

}  // namespace vh::platform
