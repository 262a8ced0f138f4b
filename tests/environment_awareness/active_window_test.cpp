// The foreground window's record: handle, title (cut as a 512-unit buffer cuts it) and the
// executable's file name, with the "unknown" values for whatever cannot be read.

#include "environment_awareness/active_window.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/fake/fake_platform.hpp"

namespace vh::environment_awareness {
namespace {

std::string repeat(std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

struct WindowCase {
    std::string name;
    std::optional<platform::fake::FakeWindow> foreground;  // absent: no foreground window
    std::string title;
    std::string process_name;
};

const std::string kEmoji = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units
const std::string kReplacement = "\xEF\xBF\xBD";

std::vector<WindowCase> window_cases() {
    using platform::fake::FakeWindow;
    const std::string chrome = "/opt/google/chrome/chrome";
    return {
        {"no foreground window", std::nullopt, "unknown", "unknown"},
        {"an empty title", FakeWindow{.title = "", .pid = 5, .image_path = chrome}, "unknown",
         "chrome"},
        {"pid 0", FakeWindow{.title = "t", .pid = 0, .image_path = chrome}, "t", "unknown.exe"},
        {"no image path", FakeWindow{.title = "t", .pid = 5}, "t", "unknown.exe"},
        {"a Windows path", FakeWindow{.title = "t", .pid = 5, .image_path = "C:\\Apps\\Code.exe"},
         "t", "Code.exe"},
        {"a bare name", FakeWindow{.title = "t", .pid = 5, .image_path = "xterm"}, "t", "xterm"},
        // Path lengths count UTF-16 units, not bytes: 259 units fit the buffer, 260 do not.
        {"a path of 259 units",
         FakeWindow{.title = "t", .pid = 5, .image_path = "/" + repeat("é", 250) + "/tool123"},
         "t", "tool123"},
        {"a path of 260 units",
         FakeWindow{.title = "t", .pid = 5, .image_path = "/" + repeat("é", 251) + "/tool123"},
         "t", "unknown.exe"},
        {"a 600-unit title", FakeWindow{.title = repeat("ab", 300), .pid = 5, .image_path = chrome},
         repeat("ab", 255) + "a", "chrome"},
        {"a title of 511 units ending in a surrogate pair",
         FakeWindow{.title = repeat("a", 509) + kEmoji + "b", .pid = 5, .image_path = chrome},
         repeat("a", 509) + kEmoji, "chrome"},
        // The cut falls inside the pair: its lone first unit reads as U+FFFD.
        {"a pair split by the cut",
         FakeWindow{.title = repeat("a", 510) + kEmoji, .pid = 5, .image_path = chrome},
         repeat("a", 510) + kReplacement, "chrome"},
    };
}

TEST(ActiveWindow, ReadsTheForegroundWindowOrItsUnknownValues) {
    for (const WindowCase& c : window_cases()) {
        SCOPED_TRACE(c.name);
        auto fakes = platform::fake::make_fake_platform();
        // A window behind the foreground one, or alone without the focus, is never read.
        fakes.desktop->add_window({.title = "other", .pid = 9, .image_path = "/bin/other"});
        platform::WindowId expected_id = 0;
        if (c.foreground) {
            expected_id = fakes.desktop->add_window(*c.foreground);
            ASSERT_TRUE(fakes.desktop->set_foreground(expected_id));
        }

        EXPECT_EQ(active_window::capture(fakes.platform()),
                  (ActiveWindowInfo{expected_id, c.title, c.process_name}));
    }
}

TEST(ActiveWindow, NoWindowSystemReadsAsNoForegroundWindow) {
    EXPECT_EQ(active_window::capture(platform::Platform{}),
              (ActiveWindowInfo{0, "unknown", "unknown"}));
}

TEST(ActiveWindow, ProcessNameIsTheTextAfterTheLastSlashOfEitherKind) {
    struct Case {
        std::string path;
        std::string name;
    };
    const Case cases[] = {
        {"/usr/bin/code", "code"},
        {"C:\\Program Files/Mixed\\app.exe", "app.exe"},
        {"D:/tools\\x/y.exe", "y.exe"},
        {"/trailing/", ""},
        {"plain", "plain"},
        {repeat("x", 259), repeat("x", 259)},
        {repeat("x", 260), "unknown.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.substr(0, 40));
        EXPECT_EQ(active_window::process_name_from_path(c.path), c.name);
    }
}

}  // namespace
}  // namespace vh::environment_awareness
