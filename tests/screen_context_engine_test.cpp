#include "screen_context_engine.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "desktop/sites.hpp"
#include "platform/fake/fake_platform.hpp"
#include "support/diag_capture.hpp"

namespace vh::screen_context_engine {
namespace {

using namespace std::chrono_literals;
using platform::fake::FakeWindow;
using Opt = std::optional<std::string>;

platform::OcrLine line(std::string text) { return platform::OcrLine{std::move(text), {}}; }

class ScreenContextEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_cache();
        fakes_.screen->add_display(platform::DisplayInfo{1, "one", 0, 0, 2, 1, true},
                                   platform::RgbaImage{2, 1, std::vector<std::uint8_t>(8, 200)});
    }
    void TearDown() override { reset_cache(); }

    static void reset_cache() {
        CONTEXT_CACHE().clear_poison_for_test();
        if (auto slot = CONTEXT_CACHE().lock()) **slot = std::nullopt;
    }

    // A window of a process of its own.
    platform::WindowId add_window(std::string title, std::string path) {
        return fakes_.desktop->add_window(
            FakeWindow{std::move(title), next_pid_++, std::move(path)});
    }

    platform::fake::FakePlatform fakes_ = platform::fake::make_fake_platform();
    ScreenContextEngine engine_{fakes_.platform()};
    platform::Pid next_pid_ = 100;
};

TEST_F(ScreenContextEngineTest, ReadsTitleAndProgramOfTheWindow) {
    const std::string long_title(600, 't');
    const std::string long_path = "/usr/bin/" + std::string(251, 'p');
    const auto titled = add_window(long_title, "/usr/bin/editor");
    const auto long_program = add_window("Notes", long_path);

    const ScreenContext first = engine_.capture_context_internal(titled, false);
    EXPECT_EQ(first.window_title, std::string(511, 't'));
    EXPECT_EQ(first.process_name, "editor");

    EXPECT_EQ(engine_.capture_context_internal(long_program, false).process_name, "unknown.exe");

    const ScreenContext none = engine_.capture_context_internal(platform::no_window, false);
    EXPECT_EQ(none.window_title, "unknown");
    EXPECT_EQ(none.process_name, "unknown.exe");
    EXPECT_EQ(none.url, std::nullopt);
}

TEST(GuessUrl, BrowsersGetTheSiteTheirTitleNames) {
    struct Case {
        const char* process;
        const char* title;
        Opt url;
    };
    const std::string placeholder(desktop::sites::kScreenPlaceholderPage);
    const std::vector<Case> cases = {
        {"msedge.exe", "GitHub - repo", std::string(desktop::sites::kGitHub)},
        {"chrome.exe", "Inbox", placeholder},
        {"chromium", "YouTube", std::string(desktop::sites::kYouTube)},
        {"notepad.exe", "youtube", std::nullopt},
        {"chrome.exe", "github youtube", std::string(desktop::sites::kYouTube)},
        {"Brave-Browser", "Google Search", std::string(desktop::sites::kGoogle)},
        {"firefox", "YouTube", std::nullopt},
        {"unknown.exe", "unknown", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.process) + " / " + c.title);
        EXPECT_EQ(guess_url(c.process, c.title), c.url);
    }
}

TEST_F(ScreenContextEngineTest, ClipboardAndScreenTextOnlyWithRecognition) {
    const auto window = add_window("Inbox", "/opt/chrome.exe");
    ASSERT_TRUE(fakes_.desktop->write_text("x"));
    fakes_.ocr->set_lines({line("abc"), line("def")});

    const ScreenContext plain = engine_.capture_context_internal(window, false);
    EXPECT_EQ(plain.clipboard_text, std::nullopt);
    EXPECT_EQ(plain.ocr_text, std::nullopt);
    EXPECT_TRUE(fakes_.ocr->images().empty());

    ASSERT_TRUE(fakes_.desktop->write_text(""));
    const ScreenContext full = engine_.capture_context_internal(window, true);
    EXPECT_EQ(full.clipboard_text, Opt(""));
    EXPECT_EQ(full.ocr_text, Opt("abc\ndef\n"));
    EXPECT_EQ(full.url, Opt(std::string(desktop::sites::kScreenPlaceholderPage)));
    EXPECT_EQ(engine_.get_current_context(), full);
}

TEST_F(ScreenContextEngineTest, WithoutAnEngineTheScreenTextIsEmptyButTheClipboardKept) {
    ASSERT_TRUE(fakes_.desktop->write_text("c"));
    fakes_.ocr->set_available(false);
    EXPECT_EQ(engine_.capture_and_ocr(), "");
    const auto cached = engine_.get_current_context();
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->ocr_text, std::nullopt);
    EXPECT_EQ(cached->clipboard_text, Opt("c"));
}

TEST(RunOcrFlow, WordsEachFailureOfTheChain) {
    struct Case {
        const char* name;
        std::function<void(platform::fake::FakePlatform&)> arrange;
        std::string error;
    };
    const platform::DisplayInfo display{1, "one", 0, 0, 2, 1, true};
    const platform::RgbaImage good{2, 1, std::vector<std::uint8_t>(8, 0)};
    const std::vector<Case> cases = {
        {"listing fails", [](auto& f) { f.screen->fail_list("x"); }, "Failed to list screens: x"},
        {"no display", [](auto&) {}, "No screens found"},
        {"capture fails",
         [&](auto& f) {
             f.screen->add_display(display, good);
             f.screen->fail_capture("y");
         },
         "Failed to capture screen: y"},
        {"wrong byte count",
         [&](auto& f) {
             f.screen->add_display(display, platform::RgbaImage{2, 1, {1, 2, 3}});
         },
         "Failed to encode image to PNG: "},
        {"recognition fails",
         [&](auto& f) {
             f.screen->add_display(display, good);
             f.ocr->fail("z");
         },
         "z"},
        {"no engine",
         [&](auto& f) {
             f.screen->add_display(display, good);
             f.ocr->set_available(false);
         },
         std::string(kNoOcrEngine)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto fakes = platform::fake::make_fake_platform();
        c.arrange(fakes);
        ScreenContextEngine engine(fakes.platform());
        const auto text = engine.run_ocr_flow();
        ASSERT_FALSE(text);
        EXPECT_TRUE(text.error().starts_with(c.error)) << text.error();
        if (c.error.ends_with(": ")) {
            EXPECT_GT(text.error().size(), c.error.size());  // the encoder's own reason
        }
    }
    auto no_screen = platform::fake::make_fake_platform().platform();
    no_screen.screen = nullptr;
    const auto text = ScreenContextEngine(no_screen).run_ocr_flow();
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error(), "Failed to list screens: screen capture is not available");
    // The same steps worded plainly.
    EXPECT_EQ(recognize_first_display(no_screen).error(), "screen capture is not available");
}

TEST_F(ScreenContextEngineTest, CurrentContextIsACopyOfTheLatestCapture) {
    EXPECT_EQ(engine_.get_current_context(), std::nullopt);
    const auto window = add_window("Notes", "/usr/bin/editor");
    const ScreenContext stored = engine_.capture_context_internal(window, false);
    EXPECT_EQ(engine_.get_current_context(), stored);

    CONTEXT_CACHE().poison_for_test();
    EXPECT_EQ(engine_.get_current_context(), std::nullopt);
    const ScreenContext unstored = engine_.capture_context_internal(window, true);
    EXPECT_EQ(unstored.window_title, "Notes");
    EXPECT_EQ(engine_.get_current_context(), std::nullopt);
}

TEST_F(ScreenContextEngineTest, TimestampIsTheSteadyReading) {
    const ScreenContext context = engine_.capture_context_internal(platform::no_window, false);
    EXPECT_EQ(context.timestamp, instant_text(fakes_.clock->steady_now().time_since_epoch()));
}

TEST(InstantText, WritesSecondsWithUpToNineDecimals) {
    const std::vector<std::pair<std::chrono::nanoseconds, std::string>> cases = {
        {3742190823500ns, "Instant { t: 3742.1908235s }"},
        {5s, "Instant { t: 5s }"},
        {1ns, "Instant { t: 0.000000001s }"},
        {0ns, "Instant { t: 0s }"},
        {1500ms, "Instant { t: 1.5s }"},
    };
    for (const auto& [reading, text] : cases) {
        EXPECT_EQ(instant_text(reading), text);
    }
}

class TrackerTest : public ScreenContextEngineTest {
protected:
    // The titles the tracker captured, second by second (the slot is emptied before each).
    std::vector<std::string> run_for(std::chrono::seconds span,
                                     const std::function<void(int second)>& each_second) {
        const test::DiagCapture diag;
        engine_.start();
        EXPECT_EQ(diag.out_lines(),
                  std::vector<std::string>{
                      "ScreenContextEngine: Starting active window change tracker..."});
        std::vector<std::string> captures;
        for (int second = 0; second < span.count(); ++second) {
            each_second(second);
            reset_cache();
            fakes_.clock->advance(1s);
            if (const auto context = engine_.get_current_context()) {
                captures.push_back(context->window_title);
            }
        }
        return captures;
    }
};

TEST_F(TrackerTest, CapturesOnceForEachChangeOfForegroundWindow) {
    const auto a = add_window("A", "/usr/bin/a");
    add_window("B", "/usr/bin/b");

    ASSERT_TRUE(fakes_.desktop->set_foreground(a));
    EXPECT_EQ(run_for(60s, [](int) {}), std::vector<std::string>{"A"});
}

TEST_F(TrackerTest, ANullForegroundCapturesNothing) {
    EXPECT_TRUE(run_for(60s, [](int) {}).empty());
}

TEST_F(TrackerTest, ASwitchAndBackBetweenTwoTicksGoesUnnoticed) {
    const auto a = add_window("A", "/usr/bin/a");
    const auto b = add_window("B", "/usr/bin/b");
    const auto captures = run_for(60s, [&](int second) {
        if (second == 0) {
            ASSERT_TRUE(fakes_.desktop->set_foreground(a));
        }
        if (second == 10) {
            ASSERT_TRUE(fakes_.desktop->set_foreground(b));
        }
        if (second == 20) {
            // To A and back to B within one second.
            ASSERT_TRUE(fakes_.desktop->set_foreground(a));
            ASSERT_TRUE(fakes_.desktop->set_foreground(b));
        }
    });
    EXPECT_EQ(captures, (std::vector<std::string>{"A", "B"}));
}

}  // namespace
}  // namespace vh::screen_context_engine
