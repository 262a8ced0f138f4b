#pragma once
// Sleep and workstation lock, over the platform's power seam.

#include <string_view>

#include "core/result.hpp"
#include "platform/platform.hpp"

namespace vh::desktop::power {

// Prints "DesktopPower: Suspending system to Sleep state..." and suspends, waiting for the
// command. A non-zero exit: "Failed to suspend system"; a command that could not run (or was
// refused): its error.
Result<void> suspend_system(const platform::Platform& platform);

// Prints "DesktopPower: Locking workstation..." and locks the session directly; when that is
// refused, runs the lock command: a non-zero exit gives "Failed to lock workstation via command
// fallback", a command that could not run its error.
Result<void> lock_workstation(const platform::Platform& platform);

// Runs one power command and waits: exit 0 is success, another exit code the failure text,
// a command that could not run its own error.
Result<void> run_power_command(const platform::Platform& platform, platform::PowerOp op,
                               std::string_view failure);

// The error when the platform has no power seam.
inline constexpr const char* kPowerUnavailableText = "power commands are not available";

}  // namespace vh::desktop::power
