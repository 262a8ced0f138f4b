// The X server the test script starts is the screen every xvfb test works on.

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

// Xlib defines macros (None, Bool, Status) that clash with gtest, so it comes last.
#include <X11/Xlib.h>

namespace {

TEST(Display, RootWindowIsFullHd) {
    const char* display_name = std::getenv("DISPLAY");
    const char* required = std::getenv("VH_REQUIRE_DISPLAY");
    if (display_name == nullptr || *display_name == '\0') {
        if (required != nullptr && std::string(required) == "1") {
            FAIL() << "DISPLAY is unset but VH_REQUIRE_DISPLAY=1";
        }
        GTEST_SKIP() << "no DISPLAY";
    }
    Display* display = XOpenDisplay(display_name);
    ASSERT_NE(display, nullptr) << "cannot open display " << display_name;
    const int screen = DefaultScreen(display);
    EXPECT_EQ(DisplayWidth(display, screen), 1920);
    EXPECT_EQ(DisplayHeight(display, screen), 1080);
    XCloseDisplay(display);
}

}  // namespace
