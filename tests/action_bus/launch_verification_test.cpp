// Launch with verification: starts, pauses (as the fake clock records them), process checks,
// the browser recovery (the real engine over the fakes) and cancellation.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "action_bus/action_handler.hpp"
#include "executor_fixture.hpp"

namespace vh::action_bus::test {
namespace {

using namespace std::chrono_literals;
using platform::fake::AppsCall;

using LaunchVerificationTest = ExecutorFixture;

const std::vector<int> kEightPauses{1000, 500, 1000, 1000, 1000, 1500, 1000, 2000};

std::vector<std::string> retry_lines(const std::string& name) {
    std::vector<std::string> lines;
    for (int attempt = 2; attempt <= 4; ++attempt) {
        lines.push_back("ActionBus launch_app: Verification failed. Retrying launch of '" + name +
                        "' (attempt " + std::to_string(attempt) + "/4)");
    }
    return lines;
}

std::string launch_failure(const std::string& name) {
    return "Failed to launch " + name + " after 4 attempts and recovery checks.";
}

TEST_F(LaunchVerificationTest, StartsChecksPausesAndRecoversAsEachRowNeeds) {
    using Setup = std::function<void(platform::fake::FakePlatform&, std::stop_source&)>;
    struct Case {
        std::string name;
        Setup setup;
        int launches;
        std::vector<int> pauses_ms;
        ActionResponse reply;
        std::vector<std::string> bus_lines;  // the "ActionBus launch_app: ..." lines
        std::vector<std::string> kills;
        std::vector<std::string> app_starts;
        int checks;  // checks of a started pid
    };
    const std::vector<int> kRetryPauses{500, 1000, 1500, 2000};
    std::vector<int> edge_pauses = kEightPauses;
    edge_pauses.push_back(1500);
    std::vector<std::string> edge_lines = retry_lines("edge");
    edge_lines.push_back(
        "ActionBus launch_app: Launch persistently failed. Triggering recovery engine for "
        "'edge'...");
    std::vector<std::string> brave_lines = retry_lines("brave");
    brave_lines.push_back(
        "ActionBus launch_app: Launch persistently failed. Triggering recovery engine for "
        "'brave'...");
    brave_lines.push_back("ActionBus launch_app: Recovery failed: Failed to spawn browser: E");

    const Case cases[] = {
        {"notepad",
         [](auto& f, auto&) { f.apps->script_lived({true}); },
         1,
         {1000},
         ActionResponse::succeeded("Successfully launched notepad"),
         {},
         {},
         {"notepad.exe"},
         1},
        // One start: the terminal it started lived, whatever its process is called.
        {"cmd.exe",
         [](auto& f, auto&) { f.apps->script_lived({true}); },
         1,
         {1000},
         ActionResponse::succeeded("Successfully launched cmd.exe"),
         {},
         {},
         {"cmd.exe"},
         1},
        // Already running: a new process is started and that one is checked.
        {"xterm",
         [](auto& f, auto&) {
             f.apps->set_running_default(true);
             f.apps->script_lived({false, true});
         },
         2,
         {1000, 500, 1000},
         ActionResponse::succeeded("Successfully launched xterm"),
         {retry_lines("xterm").front()},
         {},
         {"xterm", "xterm"},
         2},
        {"spotify",
         [](auto&, auto&) {},
         4,
         kEightPauses,
         ActionResponse::failed(launch_failure("spotify")),
         retry_lines("spotify"),
         {},
         {"spotify", "spotify", "spotify", "spotify"},
         4},
        {"zzapp",
         [](auto& f, auto&) { f.apps->set_unresolvable({"zzapp"}); },
         0,
         {},
         ActionResponse::failed(launch_failure("zzapp")),
         {},
         {},
         {},
         0},
        {"edge",
         [](auto& f, auto&) { f.apps->script_running({true}); },
         4,
         edge_pauses,
         ActionResponse::succeeded("Launched via recovery: Successfully terminated hanging edge "
                                   "and restarted a clean browser instance."),
         edge_lines,
         {"msedge.exe"},
         {"edge", "edge", "edge", "edge", "msedge"},
         4},
        {"brave",
         [](auto& f, auto&) { f.apps->fail_start("E"); },
         4,
         kRetryPauses,
         ActionResponse::failed(launch_failure("brave")),
         brave_lines,
         {"brave.exe"},
         {"brave", "brave", "brave", "brave", "brave"},
         0},
        // A title that holds a browser's name is not that browser: no recovery.
        {"brave new world",
         [](auto&, auto&) {},
         4,
         kEightPauses,
         ActionResponse::failed(launch_failure("brave new world")),
         retry_lines("brave new world"),
         {},
         {"brave new world", "brave new world", "brave new world", "brave new world"},
         4},
        {"youtube",
         [](auto&, auto&) {},
         1,
         {},
         ActionResponse::succeeded("Successfully launched youtube"),
         {},
         {},
         {},
         0},
        {"javascript:alert(1)",
         [](auto&, auto&) {},
         1,
         {},
         ActionResponse::failed(
             "Failed to launch javascript:alert(1): only http and https addresses can be opened"),
         {},
         {},
         {},
         0},
        {"terminal",
         [](auto& f, auto&) { f.apps->fail_start("No such file or directory (os error 2)"); },
         4,
         kRetryPauses,
         ActionResponse::failed(launch_failure("terminal")),
         retry_lines("terminal"),
         {},
         {"powershell", "powershell", "powershell", "powershell"},
         0},
        {"spotify",
         [](auto& f, auto& stop) {
             f.apps->on_start([&stop](std::string_view) { stop.request_stop(); });
         },
         1,
         {},
         ActionResponse::failed("Action cancelled"),
         {},
         {},
         {"spotify"},
         0},
    };
    for (const auto& c : cases) {
        auto fakes_here = platform::fake::make_fake_platform();
        std::stop_source stop;
        c.setup(fakes_here, stop);
        const CategoryServices services_here = make_category_services(fakes_here.platform());
        vh::test::DiagCapture capture_here;
        const StopTokenScope scope(stop.get_token());

        const auto reply = ActionBus::execute_app_action_static(
            request("app", "launch_app", {{"app_name", c.name}}), services_here);

        EXPECT_EQ(reply, c.reply) << c.name;
        int launches = 0;
        std::vector<std::string> bus_lines;
        for (const auto& line : capture_here.out_lines()) {
            if (line.rfind("DesktopControl: Launching process: ", 0) == 0) ++launches;
            if (line.rfind("ActionBus launch_app: ", 0) == 0) bus_lines.push_back(line);
        }
        EXPECT_EQ(launches, c.launches) << c.name;
        EXPECT_EQ(bus_lines, c.bus_lines) << c.name;
        std::vector<int> pauses_ms;
        for (const auto pause : fakes_here.clock->pauses()) {
            pauses_ms.push_back(static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(pause).count()));
        }
        EXPECT_EQ(pauses_ms, c.pauses_ms) << c.name;
        EXPECT_EQ(fakes_here.apps->calls_of(AppsCall::Kind::Kill), c.kills) << c.name;
        EXPECT_EQ(fakes_here.apps->calls_of(AppsCall::Kind::Start), c.app_starts) << c.name;
        EXPECT_EQ(fakes_here.apps->calls_of(AppsCall::Kind::Check).size(),
                  static_cast<std::size_t>(c.checks))
            << c.name;
        // Only the check after a browser recovery that restarted the browser looks for a
        // process by name; a recovery whose restart failed checks nothing.
        const bool recovery_failed =
            std::any_of(c.bus_lines.begin(), c.bus_lines.end(), [](const std::string& line) {
                return line.starts_with("ActionBus launch_app: Recovery failed: ");
            });
        const bool recovered = !c.kills.empty() && !recovery_failed;
        EXPECT_EQ(fakes_here.apps->calls_of(AppsCall::Kind::IsRunning).empty(), !recovered)
            << c.name;
        if (c.name.starts_with("javascript:")) {
            EXPECT_TRUE(fakes_here.launcher->calls().empty());
        }
    }
}

TEST_F(LaunchVerificationTest, TheCheckIsOnTheStartedPidAndTheWebRowsOpenTheirPage) {
    fakes.apps->script_lived({false, true});
    EXPECT_EQ(run(request("app", "launch_app", {{"app_name", "Google Chrome"}})),
              ActionResponse::succeeded("Successfully launched Google Chrome"));
    EXPECT_EQ(fakes.apps->calls_of(AppsCall::Kind::Check),
              (std::vector<std::string>{"chrome", "chrome"}));
    EXPECT_EQ(fakes.apps->calls_of(AppsCall::Kind::Start),
              (std::vector<std::string>{"chrome", "chrome"}));

    EXPECT_EQ(run(request("app", "launch_app", {{"app_name", "gmail"}})),
              ActionResponse::succeeded("Successfully launched gmail"));
    EXPECT_EQ(fakes.launcher->calls().back().argument, "https://mail.google.com");
}

TEST_F(LaunchVerificationTest, ARecoveredBrowserThatStillDoesNotRunFails) {
    EXPECT_EQ(run(request("app", "launch_app", {{"app_name", "Firefox"}})),
              ActionResponse::failed(launch_failure("Firefox")));
    EXPECT_EQ(fakes.apps->calls_of(AppsCall::Kind::Kill),
              std::vector<std::string>{"firefox.exe"});
    EXPECT_EQ(fakes.apps->calls_of(AppsCall::Kind::Check).size(), 4u);
    EXPECT_EQ(fakes.apps->calls_of(AppsCall::Kind::IsRunning).size(), 1u);
    EXPECT_EQ(fakes.clock->pauses().back(), std::chrono::nanoseconds(1500ms));
}

TEST_F(LaunchVerificationTest, WithoutARecoveryTheBrowserLaunchFailsPlainly) {
    services.recovery = nullptr;
    EXPECT_EQ(run(request("app", "launch_app", {{"app_name", "chrome"}})),
              ActionResponse::failed(launch_failure("chrome")));
    const auto lines = capture.out_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(),
              "ActionBus launch_app: Recovery failed: browser recovery is not available");
}

}  // namespace
}  // namespace vh::action_bus::test
