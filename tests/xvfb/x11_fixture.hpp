#pragma once
// The X11 backends opened on the test display, with helpers to make test windows and to wait
// for the window manager, which acts on its own time.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "platform/linux/process_runner.hpp"
#include "platform/linux/x11/x11_desktop.hpp"
#include "platform/platform.hpp"
#include "support/x_test_window.hpp"

namespace vh::test {

inline constexpr std::uint32_t kAlphaColour = 0xCC3333;

class X11Test : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') {
            const char* required = std::getenv("VH_REQUIRE_DISPLAY");
            if (required != nullptr && std::string(required) == "1") {
                FAIL() << "DISPLAY is unset but VH_REQUIRE_DISPLAY=1";
            }
            GTEST_SKIP() << "no DISPLAY";
        }
        auto desktop = platform::x11::open_x11_desktop(
            std::make_shared<platform::LinuxProcessRunner>());
        ASSERT_TRUE(desktop.has_value()) << "cannot open the X11 backends on " << display;
        desktop_ = std::move(*desktop);
    }

    // A test window; the test fails when it cannot be made.
    static std::unique_ptr<XTestWindow> make_window(XTestWindowOptions options) {
        std::string error;
        auto window = XTestWindow::create(options, &error);
        EXPECT_NE(window, nullptr) << "test window \"" << options.title << "\": " << error;
        return window;
    }

    static std::unique_ptr<XTestWindow> make_alpha() {
        return make_window({.title = "vh-alpha", .rgb = kAlphaColour, .x = 100, .y = 100,
                            .width = 400, .height = 300});
    }

    static std::unique_ptr<XTestWindow> make_beta() {
        return make_window({.title = "vh-beta", .rgb = 0x3333CC, .x = 700, .y = 200,
                            .width = 300, .height = 200});
    }

    // Polls the condition until it holds or the time runs out; its last answer.
    template <class Condition>
    static bool eventually(Condition condition,
                           std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!condition()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    // A platform whose desktop seams are the backends under test.
    platform::Platform platform() const {
        platform::Platform platform;
        platform.window_system = desktop_.window_system;
        platform.input = desktop_.input;
        platform.clipboard = desktop_.clipboard;
        platform.screen = desktop_.screen;
        return platform;
    }

    platform::x11::X11Desktop desktop_;
};

}  // namespace vh::test
