#include "desktop/power.hpp"

#include <string>

#include "diag/diag.hpp"

namespace vh::desktop::power {

Result<void> run_power_command(const platform::Platform& platform, platform::PowerOp op,
                               std::string_view failure) {
    if (!platform.power) return err(kPowerUnavailableText);
    const auto exit_code = platform.power->run(op);
    if (!exit_code) return err(exit_code.error());
    if (*exit_code != 0) return err(std::string(failure));
    return ok();
}

Result<void> suspend_system(const platform::Platform& platform) {
    diag::out("DesktopPower: Suspending system to Sleep state...");
    return run_power_command(platform, platform::PowerOp::Suspend, "Failed to suspend system");
}

Result<void> lock_workstation(const platform::Platform& platform) {
    diag::out("DesktopPower: Locking workstation...");
    if (platform.power && platform.power->lock_session()) return ok();
    return run_power_command(platform, platform::PowerOp::LockFallback,
                             "Failed to lock workstation via command fallback");
}

}  // namespace vh::desktop::power
