#include "desktop/automation_runtime.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "consciousness/presence.hpp"
#include "ipc/ipc_test_app.hpp"
#include "support/diag_capture.hpp"

namespace vh::desktop {
namespace {

using namespace std::chrono_literals;
using ipc::test::IpcTestApp;
using platform::fake::InputEvent;

std::string token(const InputEvent& event) {
    switch (event.kind) {
        case InputEvent::Kind::CursorMove:
            return "(" + std::to_string(event.cursor.x) + "," + std::to_string(event.cursor.y) +
                   ")";
        case InputEvent::Kind::Mouse:
            switch (event.mouse) {
                case platform::MouseAction::LeftDown: return "L+";
                case platform::MouseAction::LeftUp: return "L-";
                case platform::MouseAction::RightDown: return "R+";
                case platform::MouseAction::RightUp: return "R-";
            }
            return "?";
        case InputEvent::Kind::Key: {
            std::string name = event.vk == platform::vk::Shift   ? "Shift"
                               : event.vk == platform::vk::Enter ? "Return"
                                                                 : std::string(1, char(event.vk));
            return name + (event.up ? "-" : "+");
        }
    }
    return "?";
}

// The input log as "L+ 65 L-": events with the milliseconds between them, and the pause after
// the last one up to `end`.
std::string timeline(const std::vector<InputEvent>& log, platform::Clock::SteadyTime start,
                     platform::Clock::SteadyTime end) {
    std::string out;
    auto last = start;
    for (const InputEvent& event : log) {
        const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(event.at - last);
        if (gap.count() > 0) out += std::to_string(gap.count()) + " ";
        out += token(event) + " ";
        last = event.at;
    }
    const auto tail = std::chrono::duration_cast<std::chrono::milliseconds>(end - last);
    if (tail.count() > 0) out += std::to_string(tail.count()) + " ";
    if (!out.empty()) out.pop_back();
    return out;
}

std::vector<std::string> presence_events(IpcTestApp& app) {
    std::vector<std::string> states;
    for (const auto& event : app.emits()) {
        if (event.name == consciousness::kPresenceEvent) {
            states.push_back(event.payload.at("state").get<std::string>());
        }
    }
    return states;
}

struct Outcome {
    std::string answer;  // the compact JSON, or "error: <text>"
    std::string input;   // the timeline
};

Outcome run(IpcTestApp& app, const std::string& verb, const char* args) {
    const auto start = app.fakes.clock->steady_now();
    app.fakes.desktop->clear_input_log();
    const auto outcome = run_desktop_action(automation_table(), verb, Json::parse(args),
                                            app.handle(), *app.state->presence);
    EXPECT_EQ(presence_events(app), (std::vector<std::string>{"Working", "Monitoring"}));
    Outcome result;
    result.answer = outcome ? dump_compact(*outcome) : "error: " + outcome.error();
    result.input = timeline(app.fakes.desktop->input_log(), start, app.fakes.clock->steady_now());
    return result;
}

struct Case {
    const char* verb;
    const char* args;
    const char* answer;
    const char* input;
};

void run_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.verb) + " " + c.args);
        IpcTestApp app;
        const Outcome outcome = run(app, c.verb, c.args);
        EXPECT_EQ(outcome.answer, c.answer);
        EXPECT_EQ(outcome.input, c.input);
    }
}

constexpr const char* kOk = R"({"success":true})";

TEST(AutomationRuntime, PointerAndKeyVerbsFollowTheirTimeline) {
    run_cases({
        {"Click", "{}", "error: Unknown action: Click", ""},
        {"move_to", R"({"x":100.0,"y":1})", "error: Missing x", ""},
        {"move_to", R"({"x":1})", "error: Missing y", ""},
        {"move_to", R"({"x":9223372036854775808,"y":0})", "error: Missing x", ""},
        {"move_to", R"({"x":"5","y":0})", "error: Missing x", ""},
        {"move_to", R"({"x":120,"y":0})", kOk,
         "(3,0) 8 (13,0) 8 (25,0) 8 (42,0) 8 (60,0) 8 (78,0) 8 (94,0) 8 (107,0) 8 (116,0) 8 "
         "(120,0) 8 (120,0)"},
        {"move_to", R"({"x":0,"y":0})", kOk, "(0,0)"},
        {"click", R"({"junk":[1]})", kOk, "L+ 65 L-"},
        {"click", "null", kOk, "L+ 65 L-"},
        {"double_click", "{}", kOk, "L+ 65 L- 160 L+ 65 L-"},
        {"right_click", "7", kOk, "R+ 65 R-"},
        {"type_text", R"({"text":"a"})", kOk, "A+ 15 A- 43"},
        {"type_text", R"({"text":"A"})", kOk, "Shift+ 8 A+ 15 A- 8 Shift- 43"},
        {"type_text", R"({"text":"\n"})", kOk, "Return+ 15 Return- 25"},
        {"type_text", R"({"text":"é"})", kOk, ""},
        {"type_text", R"({"text":""})", kOk, ""},
        {"type_text", R"({"text":5})", "error: Missing text", ""},
    });
}

TEST(AutomationRuntime, CoordinatesAreTheLowThirtyTwoBits) {
    IpcTestApp app;
    ASSERT_TRUE(app.fakes.desktop->set_cursor_pos(1, -1));
    ASSERT_EQ(run(app, "move_to", R"({"x":4294967297,"y":-1})").answer, kOk);
    EXPECT_EQ(app.fakes.desktop->cursor_pos().value(), (platform::Point{1, -1}));
}

TEST(AutomationRuntime, AMoveTakesOneStepPerTwelvePixelsWithinEightAndFortyFive) {
    const std::vector<std::pair<int, std::size_t>> cases = {
        {50, 8}, {96, 8}, {300, 25}, {540, 45}, {1000, 45}};
    for (const auto& [distance, steps] : cases) {
        SCOPED_TRACE(distance);
        const auto path = automation_runtime::move_path({10, 10}, {10, 10 + distance});
        ASSERT_EQ(path.size(), steps);
        EXPECT_NEAR(path.back().y, 10 + distance, 1);
    }
    EXPECT_TRUE(automation_runtime::move_path({5, 5}, {5, 5}).empty());
}

TEST(AutomationRuntime, AnUnreadablePointerFailsTheMove) {
    IpcTestApp app;
    app.fakes.desktop->fail(platform::fake::FakeDesktop::Op::CursorPos, "gone");
    const Outcome outcome = run(app, "move_to", R"({"x":1,"y":1})");
    EXPECT_EQ(outcome.answer, "error: Failed to get current mouse position");
    EXPECT_EQ(outcome.input, "");
}

platform::OcrWord word(std::string text, double x, double y, double width, double height) {
    return platform::OcrWord{std::move(text), x, y, width, height};
}

void show_file_save_as(IpcTestApp& app) {
    app.fakes.screen->add_display(platform::DisplayInfo{1, "one", 0, 0, 2, 1, true},
                                  platform::RgbaImage{2, 1, std::vector<std::uint8_t>(8, 255)});
    app.fakes.ocr->set_lines({platform::OcrLine{
        "File Save As",
        {word("File", 10, 20, 40, 16), word("Save", 56, 20, 44, 16),
         word("As", 106, 20, 20, 16)}}});
}

TEST(AutomationRuntime, FindsTheCentreOfTheWordsHoldingTheText) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {R"({"text":"save as"})", R"({"coordinates":[91,28]})"},
        {R"({"text":"ve a"})", R"({"coordinates":[68,28]})"},
        {R"({"text":""})", R"({"coordinates":[68,28]})"},
        {R"({"text":"nowhere"})", R"({"coordinates":null})"},
        {R"({"text":1})", "error: Missing text"},
    };
    for (const auto& [args, answer] : cases) {
        SCOPED_TRACE(args);
        IpcTestApp app;
        show_file_save_as(app);
        EXPECT_EQ(run(app, "find_ui_element", args).answer, answer);
    }
}

TEST(AutomationRuntime, FindingFailsWithTheCauseAlone) {
    IpcTestApp no_display;
    EXPECT_EQ(run(no_display, "find_ui_element", R"({"text":"a"})").answer,
              R"({"coordinates":null})");

    IpcTestApp listing_fails;
    listing_fails.fakes.screen->fail_list("boom");
    EXPECT_EQ(run(listing_fails, "find_ui_element", R"({"text":"a"})").answer, "error: boom");

    IpcTestApp no_engine;
    show_file_save_as(no_engine);
    no_engine.fakes.ocr->set_available(false);
    EXPECT_EQ(run(no_engine, "find_ui_element", R"({"text":"a"})").answer,
              "error: " + std::string(screen_context_engine::kNoOcrEngine));
}

TEST(AutomationRuntime, WindowActions) {
    struct WindowCase {
        const char* args;
        const char* answer;
        std::vector<std::string> lines;
    };
    const std::vector<WindowCase> cases = {
        {R"({"app_name":"notes","action":"Minimize"})", kOk,
         {"DesktopControl: Minimizing window: notes"}},
        {R"({"app_name":"notes","action":"shrink"})", "error: Unknown window action: shrink", {}},
        {R"({"app_name":"zzz","action":"focus"})", "error: Window for app 'zzz' not found", {}},
        {R"({"action":"focus"})", "error: Missing app_name", {}},
        {R"({"app_name":"notes"})", "error: Missing action", {}},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.args);
        IpcTestApp app;
        const auto window = app.fakes.desktop->add_window(
            platform::fake::FakeWindow{"notes - Editor", 4, "/bin/ed"});
        const test::DiagCapture diag;
        EXPECT_EQ(run(app, "manipulate_window", c.args).answer, c.answer);
        if (std::string(c.answer) == kOk) {
            EXPECT_TRUE(app.fakes.desktop->window(window)->minimised);
            // The presence change around the action says its own lines; these are the action's.
            std::vector<std::string> action_lines;
            for (const std::string& line : diag.out_lines()) {
                if (line.starts_with("DesktopControl: ")) action_lines.push_back(line);
            }
            EXPECT_EQ(action_lines, c.lines);
        }
    }
}

}  // namespace
}  // namespace vh::desktop
