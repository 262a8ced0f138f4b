// Power on Linux over a scripted process runner and a map environment. No test gives the real
// environment VH_ALLOW_POWER=1: the permission is only ever set in a MapEnv.

#include "platform/linux/linux_power.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/fake/map_env.hpp"
#include "platform/fake/scripted_process_runner.hpp"

namespace vh::platform {
namespace {

using fake::args_are;
using fake::MapEnv;
using fake::ScriptedProcessRunner;

std::shared_ptr<MapEnv> allowed_env() {
    auto env = std::make_shared<MapEnv>();
    env->set("VH_ALLOW_POWER", "1");
    return env;
}

constexpr PowerOp kOps[] = {PowerOp::Suspend, PowerOp::Restart, PowerOp::Shutdown,
                            PowerOp::LockFallback};

TEST(LinuxPower, EverythingIsRefusedUnlessVhAllowPowerIsExactlyOne) {
    for (const char* value : {"", "0", "true", " 1", "1 ", "11"}) {
        auto runner = std::make_shared<ScriptedProcessRunner>();
        runner->add_rule("systemctl", {});
        runner->add_rule("loginctl", {});
        runner->add_rule("xdg-screensaver", {});
        auto env = std::make_shared<MapEnv>();
        if (*value != '\0') env->set("VH_ALLOW_POWER", value);
        LinuxPower power(runner, env);

        for (const PowerOp op : kOps) EXPECT_EQ(power.run(op).error(), kPowerRefusedText) << value;
        EXPECT_FALSE(power.lock_session()) << value;
        EXPECT_TRUE(runner->calls().empty()) << value;
    }
}

TEST(LinuxPower, WhenAllowedRunsTheSystemCommandAndPassesItsExitCodeBack) {
    struct Case {
        PowerOp op;
        std::vector<std::string> argv;
    };
    const Case cases[] = {
        {PowerOp::Suspend, {"systemctl", "suspend"}},
        {PowerOp::Restart, {"systemctl", "reboot"}},
        {PowerOp::Shutdown, {"systemctl", "poweroff"}},
        {PowerOp::LockFallback, {"xdg-screensaver", "lock"}},
    };
    for (const auto& c : cases) {
        for (const int exit_code : {0, 1}) {
            const std::vector<std::string> args(c.argv.begin() + 1, c.argv.end());
            auto runner = std::make_shared<ScriptedProcessRunner>();
            runner->add_rule(c.argv[0], {.exit_code = exit_code}, args_are(args));
            LinuxPower power(runner, allowed_env());

            EXPECT_EQ(power.run(c.op).value(), exit_code) << c.argv[1];
            const auto calls = runner->calls();
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].job.program, c.argv[0]);
            EXPECT_EQ(calls[0].job.args, args);
        }
    }
}

TEST(LinuxPower, ACommandThatCannotStartGivesItsError) {
    LinuxPower power(std::make_shared<ScriptedProcessRunner>(),
                     allowed_env());
    EXPECT_EQ(power.run(PowerOp::Suspend).error(), "No such file or directory (os error 2)");
    EXPECT_FALSE(power.lock_session());
}

TEST(LinuxPower, TheSessionLockIsLoginctlAndSucceedsOnExitZero) {
    for (const int exit_code : {0, 1}) {
        auto runner = std::make_shared<ScriptedProcessRunner>();
        runner->add_rule("loginctl", {.exit_code = exit_code}, args_are({"lock-session"}));
        LinuxPower power(runner, allowed_env());
        EXPECT_EQ(power.lock_session(), exit_code == 0);
        EXPECT_EQ(runner->calls().size(), 1u);
    }
}

}  // namespace
}  // namespace vh::platform
