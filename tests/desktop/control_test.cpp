// Desktop control of applications, processes and windows, on the fake platform.

#include "desktop/control.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "desktop/sites.hpp"
#include "platform/fake/fake_platform.hpp"
#include "support/diag_capture.hpp"

namespace vh::desktop::control {
namespace {

using platform::ShowCmd;
using platform::WindowId;
using platform::fake::AppsCall;
using platform::fake::FakeWindow;
using platform::fake::LaunchCall;

// The fake desktop's windows, with a log of the window actions asked of them.
class LoggingWindows final : public platform::WindowSystem {
public:
    explicit LoggingWindows(std::shared_ptr<platform::fake::FakeDesktop> desktop)
        : desktop_(std::move(desktop)) {}

    platform::WindowId foreground() const override { return desktop_->foreground(); }
    std::vector<WindowId> windows_front_to_back() const override {
        return desktop_->windows_front_to_back();
    }
    bool is_visible(WindowId window) const override { return desktop_->is_visible(window); }
    std::string title(WindowId window) const override { return desktop_->title(window); }
    platform::Pid process_id(WindowId window) const override {
        return desktop_->process_id(window);
    }
    std::optional<std::filesystem::path> image_path(platform::Pid pid) const override {
        return desktop_->image_path(pid);
    }
    Result<void> show(WindowId window, ShowCmd command) override {
        log.push_back("show " + std::to_string(window) + " " +
                      std::to_string(static_cast<int>(command)));
        return desktop_->show(window, command);
    }
    Result<void> set_foreground(WindowId window) override {
        log.push_back("foreground " + std::to_string(window));
        return desktop_->set_foreground(window);
    }

    std::vector<std::string> log;

private:
    std::shared_ptr<platform::fake::FakeDesktop> desktop_;
};

class DesktopControlTest : public ::testing::Test {
protected:
    platform::fake::FakePlatform fakes = platform::fake::make_fake_platform();
    std::shared_ptr<LoggingWindows> windows = std::make_shared<LoggingWindows>(fakes.desktop);
    platform::Platform platform = [this] {
        auto view = fakes.platform();
        view.window_system = windows;
        return view;
    }();
    vh::test::DiagCapture capture;

    WindowId add(std::string title, bool visible = true) {
        return fakes.desktop->add_window(FakeWindow{.title = std::move(title), .visible = visible});
    }
};

TEST_F(DesktopControlTest, LaunchPicksTheFirstMatchingRowAndAsksTheRightSeam) {
    const std::string youtube(sites::kLaunchYouTube);
    struct Case {
        std::string name;
        std::string command;
        bool via_apps;  // apps.start, else opener.open
        std::string target;
        std::string image;
    };
    const Case cases[] = {
        {"Google Chrome", "start chrome", true, "chrome", "chrome.exe"},
        {"Visual Studio Code", "start code", true, "code", "code.exe"},
        {"chrome code", "start chrome", true, "chrome", "chrome.exe"},
        {"vscode", "start code", true, "code", "code.exe"},
        {"Notepad", "notepad.exe", true, "notepad.exe", "notepad.exe"},
        {"file explorer", "explorer.exe", true, "explorer.exe", "explorer.exe"},
        {"my files", "explorer.exe", true, "explorer.exe", "explorer.exe"},
        {"downloads folder", "explorer.exe", true, "explorer.exe", "explorer.exe"},
        {"all files", "start all files", false, "all files", "explorer.exe"},
        {"terminal", "start powershell", true, "powershell", "terminal.exe"},
        {"cmd", "start cmd", true, "cmd", "cmd.exe"},
        {"Command Prompt", "start cmd", true, "cmd", "Command Prompt.exe"},
        {"cmd.exe", "start cmd.exe", false, "cmd.exe", "cmd.exe"},
        {"Spotify", "start spotify", true, "spotify", "Spotify.exe"},
        {"discord", "start discord", true, "discord", "Discord.exe"},
        {"YouTube", "start " + youtube, false, youtube, "YouTube.exe"},
        {"Firefox", "start Firefox", false, "Firefox", "Firefox.exe"},
        {"devstudio", "start devstudio", false, "devstudio", "code.exe"},
        {"myapp.EXE", "start myapp.EXE", false, "myapp.EXE", "myapp.EXE"},
        {"a&b|c", "start a&b|c", false, "a&b|c", "a&b|c.exe"},
    };
    for (const auto& c : cases) {
        auto fakes_here = platform::fake::make_fake_platform();
        capture.clear();
        const auto launched = launch_app(fakes_here.platform(), c.name);

        ASSERT_TRUE(launched) << c.name << ": " << launched.error();
        EXPECT_EQ(*launched, c.command) << c.name;
        EXPECT_EQ(capture.out_lines(),
                  std::vector<std::string>{"DesktopControl: Launching process: " + c.command})
            << c.name;
        const auto starts = fakes_here.apps->calls_of(AppsCall::Kind::Start);
        const auto opens = fakes_here.launcher->calls();
        if (c.via_apps) {
            EXPECT_EQ(starts, std::vector<std::string>{c.target}) << c.name;
            EXPECT_TRUE(opens.empty()) << c.name;
        } else {
            EXPECT_TRUE(starts.empty()) << c.name;
            EXPECT_EQ(opens, (std::vector<LaunchCall>{{LaunchCall::Kind::Open, c.target}}))
                << c.name;
        }
        EXPECT_EQ(image_name(c.name), c.image) << c.name;
    }
}

TEST_F(DesktopControlTest, OnlyTheTerminalCommandPromptAndWebRowsSkipTheProcessCheck) {
    for (const char* name : {"terminal", "PowerShell", "cmd", "command prompt", "chatgpt",
                             "youtube", "gmail"}) {
        EXPECT_FALSE(launch_is_verifiable(name)) << name;
    }
    for (const char* name : {"chrome", "code", "notepad", "explorer", "spotify", "discord",
                             "all files", "cmd.exe", "edge"}) {
        EXPECT_TRUE(launch_is_verifiable(name)) << name;
    }
}

TEST_F(DesktopControlTest, ALaunchThatCannotStartGivesTheStartError) {
    fakes.apps->fail_start("No such file or directory (os error 2)");
    EXPECT_EQ(launch_app(platform, "spotify").error(), "No such file or directory (os error 2)");
    fakes.launcher->fail("No application is associated (os error 2)");
    EXPECT_EQ(launch_app(platform, "opera").error(), "No application is associated (os error 2)");
}

TEST_F(DesktopControlTest, IsProcessRunningAsksForTheImageName) {
    fakes.apps->script_running({true, false});
    EXPECT_TRUE(is_process_running(platform, "Google Chrome"));
    EXPECT_FALSE(is_process_running(platform, "Firefox"));
    EXPECT_EQ(fakes.apps->calls_of(AppsCall::Kind::IsRunning),
              (std::vector<std::string>{"chrome.exe", "Firefox.exe"}));
    EXPECT_TRUE(capture.out_lines().empty());

    platform.apps = nullptr;
    EXPECT_FALSE(is_process_running(platform, "chrome"));
}

TEST_F(DesktopControlTest, CloseEndsTheImageAndFailsWhenNothingWasEnded) {
    struct Case {
        const char* name;
        Result<int> kill;
        std::string error;  // empty: success
        bool killed;
    };
    const Case cases[] = {
        {"Spotify", 1, "", true},
        {"Spotify", 0, "Failed to terminate process Spotify.exe", true},
        {"Spotify", err("Operation not permitted (os error 1)"),
         "Operation not permitted (os error 1)", true},
        {"my*app", 3, "Failed to terminate process my*app.exe", false},
    };
    for (const auto& c : cases) {
        auto fakes_here = platform::fake::make_fake_platform();
        fakes_here.apps->set_kill_result(c.kill);
        capture.clear();
        const auto closed = close_app(fakes_here.platform(), c.name);

        EXPECT_EQ(closed.error(), c.error) << c.name;
        EXPECT_EQ(capture.out_lines(),
                  std::vector<std::string>{"DesktopControl: Terminating process: " +
                                           image_name(c.name)})
            << c.name;
        const auto kills = fakes_here.apps->calls_of(AppsCall::Kind::Kill);
        EXPECT_EQ(kills, c.killed ? std::vector<std::string>{image_name(c.name)}
                                  : std::vector<std::string>{})
            << c.name;
    }
}

TEST_F(DesktopControlTest, TheEmptyNameFindsTheFrontMostVisibleTitledWindow) {
    const WindowId titled = add("Terminal");
    add("Hidden", false);
    add("");  // front-most, but untitled
    EXPECT_EQ(find_window_by_name(platform, ""), titled);
}

TEST_F(DesktopControlTest, OfTwoMatchingWindowsTheFrontOneWinsAndCaseIsIgnored) {
    add("Notes - Editor");
    const WindowId front = add("second EDITOR");
    EXPECT_EQ(find_window_by_name(platform, "Editor"), front);
    EXPECT_EQ(find_window_by_name(platform, "zzz"), std::nullopt);
}

TEST_F(DesktopControlTest, TitlesAreComparedOnTheirFirst511Utf16Units) {
    struct Case {
        std::size_t at;
        bool found;
    };
    const Case cases[] = {{100, true}, {505, true}, {506, false}, {520, false}};
    for (const auto& c : cases) {
        auto fakes_here = platform::fake::make_fake_platform();
        std::string title(600, 'a');
        title.replace(c.at, 6, "needle");
        const WindowId window = fakes_here.desktop->add_window(FakeWindow{.title = title});
        const auto found = find_window_by_name(fakes_here.platform(), "needle");
        EXPECT_EQ(found, c.found ? std::optional<WindowId>(window) : std::nullopt) << c.at;
    }
}

TEST_F(DesktopControlTest, AMinimisedWindowIsFoundAndFocusRestoresItFirst) {
    const WindowId window = fakes.desktop->add_window(
        FakeWindow{.title = "Spotify Premium", .minimised = true});
    ASSERT_TRUE(focus_app(platform, "spotify"));
    EXPECT_EQ(windows->log, (std::vector<std::string>{"show " + std::to_string(window) + " 9",
                                                      "foreground " + std::to_string(window)}));
    EXPECT_FALSE(fakes.desktop->window(window)->minimised);
    EXPECT_EQ(fakes.desktop->foreground(), window);
}

TEST_F(DesktopControlTest, TheWindowVerbsPrintTheirLineAndShowTheWindow) {
    const WindowId window = add("Visual Studio Code");
    struct Case {
        Result<void> (*verb)(const platform::Platform&, std::string_view);
        const char* line;
        std::vector<std::string> log;
    };
    const std::string id = std::to_string(window);
    const Case cases[] = {
        {focus_app, "DesktopControl: Focusing window: code", {"show " + id + " 9",
                                                             "foreground " + id}},
        {maximize_app, "DesktopControl: Maximizing window: code", {"show " + id + " 3"}},
        {minimize_app, "DesktopControl: Minimizing window: code", {"show " + id + " 6"}},
    };
    for (const auto& c : cases) {
        windows->log.clear();
        capture.clear();
        ASSERT_TRUE(c.verb(platform, "code")) << c.line;
        EXPECT_EQ(windows->log, c.log) << c.line;
        EXPECT_EQ(capture.out_lines(), std::vector<std::string>{c.line});

        EXPECT_EQ(c.verb(platform, "zzz").error(), "Window for app 'zzz' not found") << c.line;
    }
}

TEST_F(DesktopControlTest, WindowActionsThatFailStillCountAsDone) {
    add("Editor");
    fakes.desktop->fail(platform::fake::FakeDesktop::Op::Show, "refused");
    fakes.desktop->fail(platform::fake::FakeDesktop::Op::SetForeground, "refused");
    EXPECT_TRUE(focus_app(platform, "editor"));
    EXPECT_TRUE(maximize_app(platform, "editor"));
}

TEST_F(DesktopControlTest, NullSeamsFailPlainly) {
    const platform::Platform empty;
    EXPECT_EQ(find_window_by_name(empty, ""), std::nullopt);
    EXPECT_EQ(focus_app(empty, "x").error(), "Window for app 'x' not found");
    EXPECT_FALSE(launch_app(empty, "chrome"));
    EXPECT_FALSE(launch_app(empty, "opera"));
    EXPECT_EQ(close_app(empty, "chrome").error(), "Failed to terminate process chrome.exe");
}

}  // namespace
}  // namespace vh::desktop::control
