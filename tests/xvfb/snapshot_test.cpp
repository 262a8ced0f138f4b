// Environment snapshots of the real desktop: the foreground window's process, the selection read
// without keys, and snapshots taken on several threads while the focus moves.

#include "x11_fixture.hpp"

#include <atomic>
#include <filesystem>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "core/json.hpp"
#include "environment_awareness/capture.hpp"
#include "environment_awareness/environment_context.hpp"
#include "support/driver_requests.hpp"
#include "support/headless_driver.hpp"
#include "support/program_home.hpp"
#include "support/temp_dir.hpp"

namespace vh::test {
namespace {

using namespace std::chrono_literals;
using environment_awareness::capture;

using SnapshotTest = X11Test;

TEST_F(SnapshotTest, ForegroundWindowGivesItsTitleAndTheProcessImageName) {
    auto alpha = make_alpha();
    ASSERT_TRUE(alpha);
    ASSERT_TRUE(alpha->activate());
    ASSERT_TRUE(eventually([&] { return desktop_.window_system->foreground() == alpha->id(); }));

    const auto snapshot = capture(platform());
    EXPECT_EQ(snapshot.active_window.hwnd, alpha->id());
    EXPECT_EQ(snapshot.active_window.title, "vh-alpha");
    const std::string binary = std::filesystem::read_symlink("/proc/self/exe").filename().string();
    EXPECT_EQ(snapshot.active_window.process_name, binary);
    EXPECT_EQ(snapshot.app.process_name, binary);
}

TEST_F(SnapshotTest, SelectionComesFromPrimaryWithoutKeysAndLeavesTheClipboard) {
    auto alpha = make_alpha();
    ASSERT_TRUE(alpha);
    ASSERT_TRUE(desktop_.clipboard->write_text("clip"));
    ASSERT_TRUE(alpha->own_selection(XSelectionName::Primary, "xyz"));
    alpha->clear_events();

    const auto snapshot = capture(platform());
    EXPECT_EQ(snapshot.clipboard.selected_text, "xyz");
    EXPECT_EQ(snapshot.clipboard.clipboard_text, "clip");
    EXPECT_EQ(command_output("xclip -selection clipboard -o"), "clip");
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(alpha->keys().empty());
    (void)desktop_.clipboard->clear();
}

TEST_F(SnapshotTest, SnapshotsOnFourThreadsSeeOnlyWholeTitlesWhileTheFocusMoves) {
    auto alpha = make_alpha();
    auto beta = make_beta();
    ASSERT_TRUE(alpha && beta);
    const platform::Platform seams = platform();
    const std::set<std::string> allowed{"vh-alpha", "vh-beta", "unknown"};

    std::atomic<int> unexpected{0};
    std::atomic<int> taken{0};
    std::vector<std::thread> takers;
    for (int t = 0; t < 4; ++t) {
        takers.emplace_back([&] {
            for (int i = 0; i < 100; ++i) {
                if (!allowed.contains(capture(seams).active_window.title)) ++unexpected;
                ++taken;
            }
        });
    }
    for (int i = 0; taken < 400 && i < 400; ++i) {
        EXPECT_TRUE(desktop_.window_system->set_foreground(i % 2 == 0 ? alpha->id() : beta->id()));
        std::this_thread::sleep_for(2ms);
    }
    for (auto& taker : takers) taker.join();
    EXPECT_EQ(taken, 400);
    EXPECT_EQ(unexpected, 0);
}

TEST_F(SnapshotTest, AWindowClosedAfterFocusLeavesNoForegroundWindow) {
    auto alpha = make_alpha();
    ASSERT_TRUE(alpha);
    ASSERT_TRUE(alpha->activate());
    ASSERT_TRUE(eventually([&] { return desktop_.window_system->foreground() == alpha->id(); }));
    const platform::WindowId gone = alpha->id();
    alpha.reset();
    EXPECT_TRUE(eventually([&] { return capture(platform()).active_window.hwnd == 0; }));

    // A window manager may leave the closed window named as the active one.
    ASSERT_TRUE(command_output("xprop -root -f _NET_ACTIVE_WINDOW 32x -set _NET_ACTIVE_WINDOW " +
                               std::to_string(gone)));
    ASSERT_EQ(command_output("xprop -root _NET_ACTIVE_WINDOW").value_or("").find("0x0"),
              std::string::npos);
    const auto snapshot = capture(platform());
    EXPECT_EQ(snapshot.active_window, (environment_awareness::ActiveWindowInfo{0, "unknown",
                                                                               "unknown"}));
    EXPECT_EQ(snapshot.app.category, environment_awareness::AppCategory::Other);
    EXPECT_FALSE(snapshot.browser.is_browser);
    (void)command_output("xprop -root -remove _NET_ACTIVE_WINDOW");
}

TEST_F(SnapshotTest, AWindowOfAChromiumNamedProcessIsABrowser) {
    const TempDir bin;
    const auto chromium = bin / "chromium";
    std::filesystem::copy_file("/bin/sleep", chromium);
    platform::LinuxProcessRunner runner;
    const auto pid = runner.spawn_detached({.program = chromium.string(), .args = {"30"}});
    ASSERT_TRUE(pid) << pid.error();
    auto alpha = make_alpha();
    ASSERT_TRUE(alpha);
    ASSERT_TRUE(command_output("xprop -id " + std::to_string(alpha->id()) +
                               " -f _NET_WM_PID 32c -set _NET_WM_PID " + std::to_string(*pid)));
    ASSERT_TRUE(alpha->activate());
    ASSERT_TRUE(eventually([&] { return desktop_.window_system->foreground() == alpha->id(); }));

    const auto snapshot = capture(platform());
    EXPECT_EQ(snapshot.active_window.process_name, "chromium");
    EXPECT_TRUE(snapshot.browser.is_browser);
    EXPECT_EQ(snapshot.browser.browser_name, "chromium");
    EXPECT_EQ(snapshot.browser.title, "vh-alpha");
    EXPECT_EQ(snapshot.app.category, environment_awareness::AppCategory::Browser);
    EXPECT_TRUE(runner.kill_pid(*pid));
}

// The program's own "capture_environment_context", driven over its line protocol on this
// display, answers the snapshot this test takes of the same desktop.
TEST_F(SnapshotTest, TheDrivenProgramsSnapshotCommandAnswersTheDesktopsSnapshot) {
    auto alpha = make_alpha();
    ASSERT_TRUE(alpha);
    ASSERT_TRUE(alpha->activate());
    ASSERT_TRUE(eventually([&] { return desktop_.window_system->foreground() == alpha->id(); }));

    ProgramHome home;
    DriverOptions options = home.options();
    options.env.emplace_back("VH_FAKE_DESKTOP", std::nullopt);  // the real desktop
    HeadlessDriver driver(options);
    std::vector<Json> events;
    const Json answer = answer_to(
        driver, request_line(1, "main", "capture_environment_context", Json::object()), events);

    const Json expected = Json::parse(environment_awareness::to_json(capture(platform())).dump());
    EXPECT_EQ(expected["active_window"]["title"], "vh-alpha");
    EXPECT_EQ(answer, (Json{{"id", 1}, {"ok", true}, {"value", expected}}));
    EXPECT_EQ(driver.wait().exit_code, 0);
}

}  // namespace
}  // namespace vh::test
