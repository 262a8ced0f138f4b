#include "environment_awareness/capture.hpp"

#include <gtest/gtest.h>

#include "platform/fake/fake_platform.hpp"

namespace vh::environment_awareness {
namespace {

constexpr const char* kNoForegroundJson =
    R"({"active_window":{"hwnd":0,"title":"unknown","process_name":"unknown"},)"
    R"("browser":{"is_browser":false,"browser_name":null,"url":null,"title":null},)"
    R"("clipboard":{"clipboard_text":null,"selected_text":null},)"
    R"("file":{"active_folder":null,"active_file":null},)"
    R"("app":{"category":"Other","process_name":"unknown"}})";

TEST(EnvironmentCapture, WithoutAPlatformGivesTheNoForegroundWindowSnapshot) {
    const auto snapshot = capture();
    EXPECT_EQ(snapshot, no_foreground_window_snapshot());
    EXPECT_EQ(dump_compact(to_json(snapshot)), kNoForegroundJson);
}

TEST(EnvironmentCapture, NothingToReadGivesTheNoForegroundWindowSnapshot) {
    // Null desktop seams (no display), and a fake desktop with no focus and empty selections.
    auto fakes = platform::fake::make_fake_platform();
    fakes.desktop->add_window({.title = "behind", .pid = 4, .image_path = "/usr/bin/code"});
    for (const platform::Platform& platform : {platform::Platform{}, fakes.platform()}) {
        const auto snapshot = capture(platform);
        EXPECT_EQ(snapshot, no_foreground_window_snapshot());
        EXPECT_EQ(dump_compact(to_json(snapshot)), kNoForegroundJson);
    }
}

TEST(EnvironmentCapture, AFullSnapshotReadsBackFromItsJson) {
    auto fakes = platform::fake::make_fake_platform();
    const auto browser = fakes.desktop->add_window(
        {.title = "index.html - Inbox", .pid = 8, .image_path = "/usr/lib/firefox/firefox"});
    ASSERT_TRUE(fakes.desktop->set_foreground(browser));
    ASSERT_TRUE(fakes.desktop->write_text(""));
    fakes.desktop->set_primary("selected\ntext");

    const EnvironmentContext snapshot = capture(fakes.platform());
    EXPECT_EQ(dump_compact(to_json(snapshot)),
              R"({"active_window":{"hwnd":)" + std::to_string(browser) +
                  R"(,"title":"index.html - Inbox","process_name":"firefox"},)"
                  R"("browser":{"is_browser":true,"browser_name":"firefox","url":null,)"
                  R"("title":"index.html - Inbox"},)"
                  R"("clipboard":{"clipboard_text":"","selected_text":"selected\ntext"},)"
                  R"("file":{"active_folder":null,"active_file":"index.html"},)"
                  R"("app":{"category":"Browser","process_name":"firefox"}})");
    const auto read_back = environment_context_from_json(to_json(snapshot));
    ASSERT_TRUE(read_back) << read_back.error();
    EXPECT_EQ(*read_back, snapshot);

    // A negative handle stays a negative JSON integer and reads back the same.
    EnvironmentContext negative = snapshot;
    negative.active_window.hwnd = -2'147'483'649;
    const OrderedJson json = to_json(negative);
    EXPECT_TRUE(json["active_window"]["hwnd"].is_number_integer());
    EXPECT_EQ(json["active_window"]["hwnd"].get<std::int64_t>(), -2'147'483'649);
    const auto negative_back = environment_context_from_json(json);
    ASSERT_TRUE(negative_back) << negative_back.error();
    EXPECT_EQ(*negative_back, negative);
}

}  // namespace
}  // namespace vh::environment_awareness
