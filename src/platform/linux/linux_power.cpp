#include "platform/linux/linux_power.hpp"

namespace vh::platform {
namespace {

ProcessSpec command_of(PowerOp op) {
    switch (op) {
        case PowerOp::Suspend:
            return {.program = "systemctl", .args = {"suspend"}};
        case PowerOp::Restart:
            return {.program = "systemctl", .args = {"reboot"}};
        case PowerOp::Shutdown:
            return {.program = "systemctl", .args = {"poweroff"}};
        case PowerOp::LockFallback:
            break;
    }
    return {.program = "xdg-screensaver", .args = {"lock"}};
}

}  // namespace

LinuxPower::LinuxPower(std::shared_ptr<ProcessRunner> runner, std::shared_ptr<const Env> env)
    : runner_(std::move(runner)), env_(std::move(env)) {}

bool LinuxPower::allowed() const { return env_->get("VH_ALLOW_POWER") == "1"; }

Result<int> LinuxPower::run(PowerOp op) {
    if (!allowed()) return err(kPowerRefusedText);
    auto output = runner_->run(command_of(op));
    if (!output) return err(output.error());
    return output->exit_code;
}

bool LinuxPower::lock_session() {
    if (!allowed()) return false;
    const auto output = runner_->run(ProcessSpec{.program = "loginctl", .args = {"lock-session"}});
    return output && output->exit_code == 0;
}

}  // namespace vh::platform
