#pragma once
// Sleep, restart, shut-down and lock on Linux through systemd and the desktop's screensaver.
// Every operation is refused unless VH_ALLOW_POWER is exactly "1", so that no test run and no
// stray command can put the machine to sleep or end the session.

#include <memory>

#include "platform/env.hpp"
#include "platform/power.hpp"
#include "platform/process_runner.hpp"

namespace vh::platform {

// The error of every refused operation.
inline constexpr const char* kPowerRefusedText =
    "Power and lock commands are disabled (set VH_ALLOW_POWER=1 to allow them)";

class LinuxPower final : public Power {
public:
    LinuxPower(std::shared_ptr<ProcessRunner> runner, std::shared_ptr<const Env> env);

    // systemctl suspend / reboot / poweroff, or xdg-screensaver lock for the fallback lock.
    Result<int> run(PowerOp op) override;

    // loginctl lock-session; true when it exits with 0.
    bool lock_session() override;

private:
    bool allowed() const;

    std::shared_ptr<ProcessRunner> runner_;
    std::shared_ptr<const Env> env_;
};

}  // namespace vh::platform
