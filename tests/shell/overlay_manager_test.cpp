#include "overlay_manager.hpp"

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ipc/command_registry.hpp"
#include "ipc/dispatch.hpp"
#include "platform/fake/fake_platform.hpp"
#include "shell/app.hpp"
#include "shell/app_context.hpp"
#include "shell/headless/headless_backend.hpp"
#include "support/diag_capture.hpp"

namespace vh::overlay {
namespace {

using shell::MonitorInfo;
using shell::PhysicalPosition;
using shell::PhysicalSize;
using shell::headless::ModelWindow;
using shell::headless::ScriptedAnswers;

// An application on the headless backend, not run (the test's thread is the loop thread), with
// the configured main window on one monitor (or none).
class OverlayApp {
public:
    explicit OverlayApp(std::optional<MonitorInfo> monitor = MonitorInfo{1920, 1080, 1.0, 0, 0}) {
        shell::headless::HeadlessOptions options;
        options.input = std::make_shared<std::istringstream>();
        options.output = [](std::string_view) { return true; };
        options.monitor = monitor;
        shell::Builder builder(fakes_.platform(), shell::headless::headless_backend(options));
        auto built = builder.build(*shell::build_context());
        if (!built) throw std::runtime_error(built.error());
        app_ = std::move(*built);
        if (auto made = handle().create_window(shell::main_window_options()); !made) {
            throw std::runtime_error(made.error());
        }
    }

    shell::AppHandle& handle() { return app_->handle(); }
    shell::headless::HeadlessBackend& backend() {
        return *shell::headless::headless_backend_of(handle());
    }

    // A sync command from a window, answered before dispatch returns.
    Result<OrderedJson> call(const std::string& name, const std::string& window = "main") {
        std::optional<Result<OrderedJson>> answer;
        shell::Responder responder(name, [&](Result<OrderedJson> outcome) { answer = outcome; });
        const bool handled =
            ipc::dispatch(shell::InvokeCall{name, Json::object(), window, responder}, handle(),
                          registry_);
        responder = {};
        if (!handled) return err("not handled: " + name);
        if (!answer) return err("no answer: " + name);
        return *answer;
    }

    std::optional<ModelWindow> window(const std::string& label) {
        for (const auto& window : backend().model_windows()) {
            if (window.label == label) return window;
        }
        return std::nullopt;
    }

private:
    platform::fake::FakePlatform fakes_ = platform::fake::make_fake_platform();
    ipc::CommandRegistry registry_ = ipc::make_command_registry();
    std::unique_ptr<shell::App> app_;
};

TEST(OverlayPlacement, PutsTheCallingWindowInTheBottomRightCornerOfItsMonitor) {
    struct Case {
        MonitorInfo monitor;
        const char* command;
        PhysicalSize size;
        PhysicalPosition position;
    };
    const Case cases[] = {
        {{1920, 1080, 1.5, 0, 0}, "show_bubble", {180, 180}, {1704, 864}},
        {{1280, 720, 1.0, 0, 0}, "show_toast_window", {380, 450}, {876, 246}},
        {{1920, 1080, 2.0, 0, 0}, "show_card", {1040, 540}, {832, 492}},
        {{530, 1080, 1.0, 0, 0}, "show_card", {520, 270}, {0, 786}},
        {{300, 200, 1.0, 0, 0}, "show_card", {520, 270}, {0, 0}},
        {{1920, 1080, 1.0, 1920, 0}, "show_bubble", {120, 120}, {3696, 936}},
        {{1920, 1080, -1.0, 0, 0}, "show_bubble", {0, 0}, {1920, 1080}},
        {{1920, 1080, std::nan(""), 0, 0}, "show_bubble", {0, 0}, {1920, 1080}},
        {{1920, 1080, 1.0, -1920, -200}, "show_card", {520, 270}, {-544, 586}},
    };
    for (const auto& c : cases) {
        OverlayApp app(c.monitor);
        ASSERT_TRUE(app.call("enable_click_through"));
        const auto answer = app.call(c.command);
        ASSERT_TRUE(answer) << c.command << ": " << answer.error();
        EXPECT_EQ(*answer, OrderedJson()) << c.command;
        const auto main = app.window("main");
        ASSERT_TRUE(main);
        EXPECT_EQ(main->size, c.size) << c.command << " at scale " << c.monitor.scale;
        EXPECT_EQ(main->position, c.position) << c.command << " at scale " << c.monitor.scale;
        EXPECT_FALSE(main->ignore_cursor_events) << c.command;
    }
}

TEST(OverlayPlacement, ClampsHugeProductsToTheLargestPhysicalLength) {
    const MonitorInfo monitor{100, 100, std::numeric_limits<double>::infinity(), 0, 0};
    const Placement placement = bottom_right_placement(monitor, kBubbleSize);
    EXPECT_EQ(placement.size, (PhysicalSize{4294967295U, 4294967295U}));
    EXPECT_EQ(placement.position, (PhysicalPosition{0, 0}));
}

TEST(OverlayPlacement, WithoutAMonitorNothingMovesAndTheMouseIsTakenAgain) {
    OverlayApp app(std::nullopt);
    const auto before = app.window("main");
    ASSERT_TRUE(app.call("enable_click_through"));
    const auto answer = app.call("show_bubble");
    ASSERT_TRUE(answer) << answer.error();
    const auto after = app.window("main");
    EXPECT_EQ(after->size, before->size);
    EXPECT_EQ(after->position, before->position);
    EXPECT_FALSE(after->ignore_cursor_events);
}

TEST(OverlayPlacement, AFailedMonitorQueryChangesNothing) {
    OverlayApp app;
    const auto before = app.window("main");
    ASSERT_TRUE(app.call("enable_click_through"));
    ScriptedAnswers script;
    script.current_monitor = Result<std::optional<MonitorInfo>>(err("monitor lost"));
    app.backend().script(script);
    const auto answer = app.call("show_card");
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "monitor lost");
    const auto after = app.window("main");
    EXPECT_EQ(after->size, before->size);
    EXPECT_EQ(after->position, before->position);
    EXPECT_TRUE(after->ignore_cursor_events);
}

TEST(OverlayPlacement, AFailedResizeSkipsTheMove) {
    OverlayApp app;
    const auto before = app.window("main");
    ScriptedAnswers script;
    script.set_inner_size_error = "size failed";
    app.backend().script(script);
    const auto answer = app.call("show_bubble");
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "size failed");
    EXPECT_EQ(app.window("main")->position, before->position);
}

TEST(OverlayCommands, ClickThroughAndHidingChangeOnlyTheCallingWindow) {
    OverlayApp app;
    ASSERT_TRUE(show_command_center(app.handle()));
    struct Step {
        const char* command;
        bool main_ignores;
        bool main_visible;
    };
    const Step steps[] = {
        {"enable_click_through", true, true},
        {"disable_click_through", false, true},
        {"enable_click_through", true, true},
        {"hide_overlay", true, false},
    };
    for (const auto& step : steps) {
        ASSERT_TRUE(app.call(step.command));
        EXPECT_EQ(app.window("main")->ignore_cursor_events, step.main_ignores) << step.command;
        EXPECT_EQ(app.window("main")->visible, step.main_visible) << step.command;
        EXPECT_FALSE(app.window("command_center")->ignore_cursor_events) << step.command;
        EXPECT_TRUE(app.window("command_center")->visible) << step.command;
    }
}

TEST(OverlayCommands, GetWindowLabelNamesTheCaller) {
    OverlayApp app;
    ASSERT_TRUE(show_command_center(app.handle()));
    AppWindowManager windows(app.handle());
    ASSERT_TRUE(toggle_developer_console(windows));
    for (const char* label : {"main", "command_center", "developer_console"}) {
        const auto answer = app.call("get_window_label", label);
        ASSERT_TRUE(answer) << answer.error();
        EXPECT_EQ(*answer, OrderedJson(label));
    }
}

TEST(OverlayCommands, CloseWindowClosesOnlyTheCallerAndTheCenterCanBeMadeAgain) {
    OverlayApp app;
    ASSERT_TRUE(show_command_center(app.handle()));
    ASSERT_TRUE(app.call("close_window", "command_center"));
    EXPECT_FALSE(app.window("command_center"));
    EXPECT_TRUE(app.window("main"));

    test::DiagCapture capture;
    ASSERT_TRUE(show_command_center(app.handle()));
    EXPECT_TRUE(app.window("command_center"));
    EXPECT_EQ(capture.err_lines().at(1),
              "Creating new command_center window from command_center.html");
}

TEST(CommandCenter, FirstCallBuildsTheWindowAndTracesIt) {
    OverlayApp app;
    test::DiagCapture capture;
    ASSERT_TRUE(show_command_center(app.handle()));
    EXPECT_EQ(capture.err_lines(),
              (std::vector<std::string>{
                  "show_command_center called!",
                  "Creating new command_center window from command_center.html",
                  "Command Center Window URL: \"halvex://app/command_center.html\"",
              }));
    const auto window = app.window("command_center");
    ASSERT_TRUE(window);
    const shell::WindowOptions& options = window->options;
    EXPECT_EQ(options.page, "command_center.html");
    EXPECT_EQ(options.title, "VORN Command Center");
    EXPECT_EQ(options.width, 1000);
    EXPECT_EQ(options.height, 700);
    ASSERT_TRUE(options.min_size);
    EXPECT_EQ(*options.min_size, (shell::LogicalSize{800, 600}));
    EXPECT_TRUE(options.resizable);
    EXPECT_TRUE(options.decorations);
    EXPECT_FALSE(options.transparent);
    EXPECT_FALSE(options.always_on_top);
    EXPECT_TRUE(options.centered);
    EXPECT_TRUE(window->visible);
}

TEST(CommandCenter, SecondCallShowsThenFocusesTheSameWindow) {
    OverlayApp app;
    ASSERT_TRUE(show_command_center(app.handle()));
    ASSERT_TRUE(app.handle().get_window("command_center")->hide());
    const auto calls_before = app.backend().window_calls().size();

    test::DiagCapture capture;
    ASSERT_TRUE(show_command_center(app.handle()));
    EXPECT_EQ(capture.err_lines(), (std::vector<std::string>{"show_command_center called!",
                                                             "Found existing command_center "
                                                             "window!"}));
    EXPECT_EQ(app.handle().backend()->window_labels(),
              (std::vector<std::string>{"main", "command_center"}));
    const auto calls = app.backend().window_calls();
    const auto first_new = calls.begin() + static_cast<long>(calls_before);
    EXPECT_EQ(std::vector<std::string>(first_new, calls.end()),
              (std::vector<std::string>{"show command_center", "set_focus command_center"}));
    EXPECT_TRUE(app.window("command_center")->focused);
}

TEST(CommandCenter, ABuildFailureIsTracedAndReturned) {
    OverlayApp app;
    ScriptedAnswers script;
    script.create_window_error = "boom";
    app.backend().script(script);
    test::DiagCapture capture;
    const auto shown = show_command_center(app.handle());
    ASSERT_FALSE(shown);
    EXPECT_EQ(shown.error(), "boom");
    EXPECT_EQ(capture.err_lines().back(), "Error building command_center window: \"boom\"");
    EXPECT_FALSE(app.window("command_center"));
}

TEST(CommandCenter, AnUnreadableAddressIsTracedButTheCallSucceeds) {
    OverlayApp app;
    ScriptedAnswers script;
    script.url_error = "no address";
    app.backend().script(script);
    test::DiagCapture capture;
    ASSERT_TRUE(show_command_center(app.handle()));
    EXPECT_EQ(capture.err_lines().back(), "Failed to get Command Center Window URL");
    EXPECT_TRUE(app.window("command_center"));
}

TEST(DeveloperConsole, TogglesThroughItsFourStates) {
    OverlayApp app;
    AppWindowManager windows(app.handle());
    struct Step {
        bool visible;
        const char* last_call;
    };
    const Step steps[] = {
        {true, "create developer_console"},
        {false, "hide developer_console"},
        {true, "set_focus developer_console"},
        {false, "hide developer_console"},
    };
    for (const auto& step : steps) {
        ASSERT_TRUE(toggle_developer_console(windows));
        const auto console = app.window("developer_console");
        ASSERT_TRUE(console);
        EXPECT_EQ(console->visible, step.visible) << step.last_call;
        EXPECT_EQ(app.backend().window_calls().back(), step.last_call);
    }
    const auto options = app.window("developer_console")->options;
    EXPECT_EQ(options.page, "dev_console.html");
    EXPECT_EQ(options.title, "HALVEX Developer Console");
    EXPECT_EQ(options.width, 950);
    EXPECT_EQ(options.height, 650);
    EXPECT_TRUE(options.resizable);
    const auto calls = app.backend().window_calls();
    EXPECT_EQ(calls[calls.size() - 3], "show developer_console");
}

TEST(DeveloperConsole, WindowManagerAnswersWindowNotFoundForAbsentLabels) {
    OverlayApp app;
    AppWindowManager windows(app.handle());
    EXPECT_FALSE(windows.has_window("developer_console"));
    EXPECT_TRUE(windows.has_window("main"));
    const auto hidden = windows.hide_window("developer_console");
    const auto visible = windows.is_window_visible("developer_console");
    const auto shown = windows.show_and_focus_window("developer_console");
    for (const auto* error : {&hidden.error(), &visible.error(), &shown.error()}) {
        EXPECT_EQ(*error, "Window not found");
    }
}

TEST(DeveloperConsole, AFailedCreationIsReturned) {
    OverlayApp app;
    ScriptedAnswers script;
    script.create_window_error = "no room";
    app.backend().script(script);
    AppWindowManager windows(app.handle());
    const auto toggled = toggle_developer_console(windows);
    ASSERT_FALSE(toggled);
    EXPECT_EQ(toggled.error(), "no room");
}

}  // namespace
}  // namespace vh::overlay
