// Reading the real screen: a window drawing known text is recognised by the screen-context
// engine, read back through the driven program's typed commands, found by the automation
// runtime and clicked, and typed into.

#include "x11_fixture.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "consciousness/presence_state.hpp"
#include "core/json.hpp"
#include "desktop/run_desktop_action.hpp"
#include "screen_context_engine.hpp"
#include "shell/app.hpp"
#include "shell/headless/recording_backend.hpp"
#include "support/driver_requests.hpp"
#include "support/headless_driver.hpp"
#include "support/program_home.hpp"

namespace vh::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kSentence = "The quick brown fox jumps over the lazy dog";
const std::vector<std::string> kThreeLines = {kSentence, "let total = count + 1;",
                                              "return total;"};

class ScreenReadingTest : public X11Test {
protected:
    // A white window in front drawing the lines at 28 px.
    std::unique_ptr<XTestWindow> show_lines(std::vector<std::string> lines) {
        auto window = make_window({.title = "vh-text", .rgb = 0xFFFFFF, .x = 100, .y = 100,
                                   .width = 1000, .height = 300, .lines = std::move(lines),
                                   .font_px = 28});
        if (window) {
            EXPECT_TRUE(window->activate());
            EXPECT_TRUE(eventually([&] {
                return desktop_.window_system->foreground() == window->id();
            }));
        }
        return window;
    }

    // The automation verb on the real desktop, as the IPC command runs it.
    Result<OrderedJson> desktop_action(const std::string& verb, const Json& args) {
        return desktop::run_desktop_action(desktop::automation_table(), verb, args,
                                           app_->handle(), presence_);
    }

    void SetUp() override {
        X11Test::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        linux_ = platform::make_linux_platform();
        auto app = shell::Builder(linux_, shell::headless::recording_backend())
                       .build(*shell::build_context());
        ASSERT_TRUE(app) << app.error();
        app_ = std::move(*app);
    }

    platform::Platform linux_;
    std::unique_ptr<shell::App> app_;
    Guarded<consciousness::PresenceState> presence_{consciousness::PresenceState::Monitoring};
};

TEST_F(ScreenReadingTest, CaptureAndOcrReadsTheSentenceOfTheWindowInFront) {
    auto window = show_lines(kThreeLines);
    ASSERT_TRUE(window);
    screen_context_engine::ScreenContextEngine engine(linux_);
    std::string text;
    // The window draws on its first exposure, shortly after it is mapped.
    EXPECT_TRUE(eventually(
        [&] {
            text = engine.capture_and_ocr();
            return text.find(std::string(kSentence) + "\n") != std::string::npos;
        },
        20s))
        << text;
}

TEST_F(ScreenReadingTest, TheDrivenProgramReadsAndExplainsTheScreen) {
    auto window = show_lines(kThreeLines);
    ASSERT_TRUE(window);
    ProgramHome home;
    DriverOptions options = home.options();
    for (auto& [name, value] : options.env) {
        if (name == "VH_FAKE_DESKTOP") value = std::nullopt;
    }
    options.env.emplace_back("GROQ_API_KEY", std::nullopt);
    options.deadline = 60s;
    HeadlessDriver driver(options);
    std::vector<Json> events;
    const Json shown =
        answer_to(driver, request_line(1, "main", "show_command_center", Json::object()), events);
    ASSERT_EQ(shown.value("ok", false), true) << shown.dump();

    auto type = [&](int id, const std::string& text) {
        const Json reply = answer_to(
            driver, request_line(id, "command_center", "process_intent", {{"text", text}}),
            events);
        EXPECT_EQ(reply.value("ok", false), true) << reply.dump();
        return reply.value("value", std::string());
    };
    const std::string read = type(2, "read my screen");
    EXPECT_NE(read.find(kSentence), std::string::npos) << read;

    const std::string explained = type(3, "explain code");
    const std::string head = "Vision Intelligence: Extracted visible code:\n\n";
    const std::string tail = "(Groq API Key is not configured to provide code explanations)";
    // The persona may put its own words before the handler's answer.
    EXPECT_NE(explained.find(head), std::string::npos) << explained;
    EXPECT_NE(explained.find("let total = count + 1;\nreturn total;"), std::string::npos)
        << explained;
    EXPECT_TRUE(explained.ends_with(tail)) << explained;

    const DriverEnd end = driver.wait();
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_NE(end.err.find("OcrCache: Updated OCR cache."), std::string::npos) << end.err;
}

TEST_F(ScreenReadingTest, FoundTextIsWherePointerAndClickLand) {
    auto window = show_lines({"File Save As"});
    ASSERT_TRUE(window);
    const auto box = window->text_box(0, 5, 7);
    ASSERT_TRUE(box);

    std::optional<Result<OrderedJson>> found;
    ASSERT_TRUE(eventually(
        [&] {
            found = desktop_action("find_ui_element", {{"text", "save as"}});
            return *found && !(**found)["coordinates"].is_null();
        },
        20s))
        << (*found ? dump_compact(**found) : found->error());
    const auto& point = (**found)["coordinates"];
    const int x = point[0].get<int>();
    const int y = point[1].get<int>();
    EXPECT_LE(std::abs(x - box->centre_x()), 3) << x << " vs " << box->centre_x();
    EXPECT_LE(std::abs(y - box->centre_y()), 3) << y << " vs " << box->centre_y();

    window->clear_events();
    ASSERT_TRUE(desktop_action("move_to", {{"x", x}, {"y", y}}));
    ASSERT_TRUE(desktop_action("click", Json::object()));
    ASSERT_TRUE(window->wait_for_buttons(2, 5s));
    EXPECT_EQ(window->buttons(),
              (std::vector<RecordedButton>{{true, 1, x, y}, {false, 1, x, y}}));
}

TEST_F(ScreenReadingTest, TypedTextReachesTheFocusedWindowKeyByKey) {
    auto window = show_lines({"typing"});
    ASSERT_TRUE(window);
    window->clear_events();
    ASSERT_TRUE(desktop_action("type_text", {{"text", "Hi!\n"}}));
    std::vector<std::string> presses;
    EXPECT_TRUE(eventually([&] {
        presses.clear();
        for (const RecordedKey& key : window->keys()) {
            if (key.press && !key.keysym.starts_with("Shift")) presses.push_back(key.keysym);
        }
        return presses.size() >= 4;
    }));
    EXPECT_EQ(presses, (std::vector<std::string>{"H", "i", "exclam", "Return"}));
}

}  // namespace
}  // namespace vh::test
