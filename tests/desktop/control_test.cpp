// Desktop control of applications, processes and windows, on the fake platform.

#include "desktop/control.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "desktop/sites.hpp"
#include "platform/fake/fake_platform.hpp"
#include "support/diag_capture.hpp"
#include "support/temp_dir.hpp"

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
    const vh::test::TempDir folder;
    const std::string file = folder.write("notes.txt", "x").string();
    struct Case {
        std::string name;
        std::string command;
        LaunchVia via;
        std::string target;
        std::string image;
    };
    const Case cases[] = {
        {"Google Chrome", "start chrome", LaunchVia::Start, "chrome", "chrome.exe"},
        {"Visual Studio Code", "start code", LaunchVia::Start, "code", "code.exe"},
        {"chrome code", "start chrome", LaunchVia::Start, "chrome", "chrome.exe"},
        {"vscode", "start code", LaunchVia::Start, "code", "code.exe"},
        {"Notepad", "notepad.exe", LaunchVia::Start, "notepad.exe", "notepad.exe"},
        {"file explorer", "explorer.exe", LaunchVia::Start, "explorer.exe", "explorer.exe"},
        {"my files", "explorer.exe", LaunchVia::Start, "explorer.exe", "explorer.exe"},
        {"downloads folder", "explorer.exe", LaunchVia::Start, "explorer.exe", "explorer.exe"},
        {"all files", "start all files", LaunchVia::Start, "all files", "explorer.exe"},
        {"terminal", "start powershell", LaunchVia::Start, "powershell", "terminal.exe"},
        {"cmd", "start cmd", LaunchVia::Start, "cmd", "cmd.exe"},
        {"Command Prompt", "start cmd", LaunchVia::Start, "cmd", "Command Prompt.exe"},
        {"cmd.exe", "start cmd.exe", LaunchVia::Start, "cmd.exe", "cmd.exe"},
        {"Spotify", "start spotify", LaunchVia::Start, "spotify", "Spotify.exe"},
        {"discord", "start discord", LaunchVia::Start, "discord", "Discord.exe"},
        {"YouTube", "start " + youtube, LaunchVia::Open, youtube, "YouTube.exe"},
        {"Firefox", "start Firefox", LaunchVia::Start, "Firefox", "Firefox.exe"},
        {"devstudio", "start devstudio", LaunchVia::Start, "devstudio", "code.exe"},
        {"myapp.EXE", "start myapp.EXE", LaunchVia::Start, "myapp.EXE", "myapp.EXE"},
        {"a&b|c", "start a&b|c", LaunchVia::Start, "a&b|c", "a&b|c.exe"},
        {"--help", "start --help", LaunchVia::Start, "--help", "--help.exe"},
        {"https://example.org/a?b", "start https://example.org/a?b", LaunchVia::Website,
         "https://example.org/a?b", "https://example.org/a?b.exe"},
        {file, "start " + file, LaunchVia::Path, file, file + ".exe"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(launch_row(c.name), (LaunchRow{c.command, c.via, c.target})) << c.name;
        auto fakes_here = platform::fake::make_fake_platform();
        capture.clear();
        const auto launched = launch_app(fakes_here.platform(), c.name);

        ASSERT_TRUE(launched) << c.name << ": " << launched.error();
        EXPECT_EQ(launched->command, c.command) << c.name;
        EXPECT_EQ(launched->pid.has_value(), c.via == LaunchVia::Start) << c.name;
        EXPECT_EQ(capture.out_lines().at(0), "DesktopControl: Launching process: " + c.command)
            << c.name;
        const auto starts = fakes_here.apps->calls_of(AppsCall::Kind::Start);
        const auto opens = fakes_here.launcher->calls();
        if (c.via == LaunchVia::Start) {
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

TEST_F(DesktopControlTest, OtherAddressesAndMissingPathsOpenNothing) {
    struct Case {
        const char* name;
        LaunchVia via;
        const char* error;
    };
    const Case cases[] = {
        {"javascript:alert(1)", LaunchVia::Refuse, "only http and https addresses can be opened"},
        {"data:text/html,<b>x</b>", LaunchVia::Refuse,
         "only http and https addresses can be opened"},
        {"smb://server/share", LaunchVia::Refuse, "only http and https addresses can be opened"},
        {"/no/such/file", LaunchVia::Path, "No such file or directory (os error 2)"},
        {"~/no-such-file", LaunchVia::Path, "No such file or directory (os error 2)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(launch_row(c.name).via, c.via) << c.name;
        EXPECT_EQ(launch_app(platform, c.name).error(), c.error) << c.name;
    }
    EXPECT_TRUE(fakes.launcher->calls().empty());
    EXPECT_TRUE(fakes.apps->calls().empty());
}

TEST_F(DesktopControlTest, AHomePathOpensUnderHome) {
    const vh::test::TempDir home;
    home.write("notes.txt", "x");
    fakes.env->set("HOME", home.path().string());
    ASSERT_TRUE(launch_app(platform, "~/notes.txt"));
    EXPECT_EQ(fakes.launcher->calls(),
              (std::vector<LaunchCall>{
                  {LaunchCall::Kind::Open, (home.path() / "notes.txt").string()}}));
}

TEST_F(DesktopControlTest, OnlyAProgramNameCanFailToResolve) {
    fakes.apps->set_unresolvable({"zzapp", "spotify"});
    EXPECT_FALSE(launch_resolves(platform, "zzapp"));
    EXPECT_FALSE(launch_resolves(platform, "Spotify"));  // the row's target is asked
    EXPECT_TRUE(launch_resolves(platform, "xeyes"));
    EXPECT_TRUE(launch_resolves(platform, "youtube"));
    EXPECT_TRUE(launch_resolves(platform, "https://example.org"));
    platform.apps = nullptr;
    EXPECT_FALSE(launch_resolves(platform, "xeyes"));
}

TEST_F(DesktopControlTest, ALaunchThatCannotStartGivesTheStartError) {
    fakes.apps->fail_start("No such file or directory (os error 2)");
    EXPECT_EQ(launch_app(platform, "spotify").error(), "No such file or directory (os error 2)");
    fakes.launcher->fail("xdg-open: The action failed (exit code 4)");
    EXPECT_EQ(launch_app(platform, "gmail").error(), "xdg-open: The action failed (exit code 4)");
}

TEST_F(DesktopControlTest, TheCheckAsksAboutTheStartedPid) {
    const auto first = launch_app(platform, "xeyes");
    const auto second = launch_app(platform, "xterm");
    fakes.apps->script_lived({false, true});
    EXPECT_EQ(check_launched(platform, *second->pid).error(), "exited with status 1");
    EXPECT_TRUE(check_launched(platform, *first->pid));
    EXPECT_EQ(fakes.apps->calls_of(AppsCall::Kind::Check),
              (std::vector<std::string>{"xterm", "xeyes"}));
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

// The processes running before are listed first and spared; only a later one is ended.
TEST_F(DesktopControlTest, CloseExceptSparesTheListedProcesses) {
    fakes.apps->keep_started_running();
    const auto users = fakes.apps->start("notepad.exe");
    ASSERT_TRUE(users);
    const auto before = process_ids(fakes.platform(), "notepad");
    ASSERT_TRUE(before);
    EXPECT_EQ(*before, (std::vector<platform::Pid>{*users}));
    ASSERT_TRUE(fakes.apps->start("notepad"));

    capture.clear();
    EXPECT_TRUE(close_app_except(fakes.platform(), "notepad", *before));
    EXPECT_EQ(capture.out_lines(),
              std::vector<std::string>{"DesktopControl: Terminating process: notepad.exe"});
    EXPECT_EQ(process_ids(fakes.platform(), "notepad.exe").value(), *before);
    // Nothing left to end but the spared one.
    EXPECT_EQ(close_app_except(fakes.platform(), "notepad", *before).error(),
              "Failed to terminate process notepad.exe");

    fakes.apps->fail_processes("Permission denied (os error 13)");
    EXPECT_EQ(process_ids(fakes.platform(), "notepad").error(), "Permission denied (os error 13)");
}

TEST_F(DesktopControlTest, NullSeamsFailPlainly) {
    const platform::Platform empty;
    EXPECT_EQ(find_window_by_name(empty, ""), std::nullopt);
    EXPECT_EQ(focus_app(empty, "x").error(), "Window for app 'x' not found");
    EXPECT_FALSE(launch_app(empty, "chrome"));
    EXPECT_FALSE(launch_app(empty, "opera"));
    EXPECT_FALSE(launch_app(empty, "https://example.org"));
    EXPECT_FALSE(check_launched(empty, 7000));
    EXPECT_EQ(close_app(empty, "chrome").error(), "Failed to terminate process chrome.exe");
    EXPECT_TRUE(process_ids(empty, "notepad").value().empty());
}

}  // namespace
}  // namespace vh::desktop::control
