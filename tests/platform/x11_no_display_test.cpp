#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/linux/process_runner.hpp"
#include "platform/linux/x11/x11_desktop.hpp"
#include "platform/platform.hpp"

namespace vh::platform {
namespace {

// Points DISPLAY at a server that does not exist for the test's length.
class UnreachableDisplay {
public:
    UnreachableDisplay() {
        if (const char* display = std::getenv("DISPLAY")) saved_ = display;
        ::setenv("DISPLAY", ":9999", 1);
    }
    ~UnreachableDisplay() {
        if (saved_) {
            ::setenv("DISPLAY", saved_->c_str(), 1);
        } else {
            ::unsetenv("DISPLAY");
        }
    }

private:
    std::optional<std::string> saved_;
};

TEST(X11Desktop, DisplayThatCannotBeOpenedLeavesTheSeamsNull) {
    const UnreachableDisplay unreachable;
    EXPECT_FALSE(x11::open_x11_desktop(std::make_shared<LinuxProcessRunner>()).has_value());

    const Platform platform = make_linux_platform();
    EXPECT_NE(platform.process_runner, nullptr);
    EXPECT_EQ(platform.window_system, nullptr);
    EXPECT_EQ(platform.input, nullptr);
    EXPECT_EQ(platform.clipboard, nullptr);
    EXPECT_EQ(platform.screen, nullptr);
}

}  // namespace
}  // namespace vh::platform
