// Sleep, lock, restart and shut-down over the fake power seam.

#include "desktop/power.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/control.hpp"
#include "platform/fake/fake_platform.hpp"
#include "platform/linux/linux_power.hpp"
#include "support/diag_capture.hpp"

namespace vh::desktop {
namespace {

using platform::PowerOp;

constexpr const char* kNotFound = "No such file or directory (os error 2)";

TEST(DesktopPower, EachOperationPrintsItsLineAndMapsTheCommandsOutcome) {
    using Operation = Result<void> (*)(const platform::Platform&);
    struct Case {
        const char* name;
        Operation operation;
        PowerOp op;
        Result<int> result;
        std::string line;
        std::string error;  // empty: success
    };
    const Case cases[] = {
        {"suspend ok", power::suspend_system, PowerOp::Suspend, 0,
         "DesktopPower: Suspending system to Sleep state...", ""},
        {"suspend exit 1", power::suspend_system, PowerOp::Suspend, 1,
         "DesktopPower: Suspending system to Sleep state...", "Failed to suspend system"},
        {"suspend refused", power::suspend_system, PowerOp::Suspend,
         err(platform::kPowerRefusedText), "DesktopPower: Suspending system to Sleep state...",
         platform::kPowerRefusedText},
        {"sleep_system", control::sleep_system, PowerOp::Suspend, 1,
         "DesktopPower: Suspending system to Sleep state...", "Failed to suspend system"},
        {"restart ok", control::restart_system, PowerOp::Restart, 0,
         "DesktopControl: Restarting system...", ""},
        {"restart exit 1", control::restart_system, PowerOp::Restart, 1,
         "DesktopControl: Restarting system...", "Restart command failed"},
        {"restart cannot start", control::restart_system, PowerOp::Restart, err(kNotFound),
         "DesktopControl: Restarting system...", kNotFound},
        {"shutdown exit 1", control::shutdown_system, PowerOp::Shutdown, 1,
         "DesktopControl: Shutting down system...", "Shutdown command failed"},
    };
    for (const auto& c : cases) {
        auto fakes = platform::fake::make_fake_platform();
        fakes.power->set_result(c.op, c.result);
        vh::test::DiagCapture capture;

        EXPECT_EQ(c.operation(fakes.platform()).error(), c.error) << c.name;
        EXPECT_EQ(capture.out_lines(), std::vector<std::string>{c.line}) << c.name;
        EXPECT_EQ(fakes.power->runs(), std::vector<PowerOp>{c.op}) << c.name;
    }
}

TEST(DesktopPower, LockTriesTheSessionLockFirstAndTheCommandOnlyWhenItIsRefused) {
    struct Case {
        const char* name;
        bool session_locks;
        Result<int> fallback;
        std::string error;
        std::vector<PowerOp> runs;
    };
    const Case cases[] = {
        {"primary", true, 1, "", {}},
        {"fallback ok", false, 0, "", {PowerOp::LockFallback}},
        {"fallback exit 1", false, 1, "Failed to lock workstation via command fallback",
         {PowerOp::LockFallback}},
        {"fallback cannot start", false, err(kNotFound), kNotFound, {PowerOp::LockFallback}},
    };
    for (const auto& c : cases) {
        for (const bool via_control : {false, true}) {
            auto fakes = platform::fake::make_fake_platform();
            fakes.power->set_lock_result(c.session_locks);
            fakes.power->set_result(PowerOp::LockFallback, c.fallback);
            vh::test::DiagCapture capture;

            const auto locked = via_control ? control::lock_system(fakes.platform())
                                            : power::lock_workstation(fakes.platform());
            EXPECT_EQ(locked.error(), c.error) << c.name;
            EXPECT_EQ(fakes.power->lock_calls(), 1) << c.name;
            EXPECT_EQ(fakes.power->runs(), c.runs) << c.name;
            EXPECT_EQ(capture.out_lines(),
                      std::vector<std::string>{"DesktopPower: Locking workstation..."});
        }
    }
}

TEST(DesktopPower, WithoutAPowerSeamEveryOperationFails) {
    const platform::Platform empty;
    vh::test::DiagCapture capture;
    EXPECT_EQ(power::suspend_system(empty).error(), power::kPowerUnavailableText);
    EXPECT_EQ(power::lock_workstation(empty).error(), power::kPowerUnavailableText);
    EXPECT_EQ(control::restart_system(empty).error(), power::kPowerUnavailableText);
}

}  // namespace
}  // namespace vh::desktop
