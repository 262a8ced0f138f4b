#include "environment_awareness/capture.hpp"

#include <gtest/gtest.h>

namespace vh::environment_awareness {
namespace {

TEST(EnvironmentCapture, GivesTheNoForegroundWindowSnapshot) {
    const auto snapshot = capture();
    EXPECT_EQ(snapshot, no_foreground_window_snapshot());
    EXPECT_EQ(dump_compact(to_json(snapshot)),
              R"({"active_window":{"hwnd":0,"title":"unknown","process_name":"unknown"},)"
              R"("browser":{"is_browser":false,"browser_name":null,"url":null,"title":null},)"
              R"("clipboard":{"clipboard_text":null,"selected_text":null},)"
              R"("file":{"active_folder":null,"active_file":null},)"
              R"("app":{"category":"Other","process_name":"unknown"}})");
}

}  // namespace
}  // namespace vh::environment_awareness
