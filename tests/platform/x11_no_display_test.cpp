#include <gtest/gtest.h>

#include "environment_awareness/capture.hpp"
#include "platform/linux/process_runner.hpp"
#include "platform/linux/x11/x11_desktop.hpp"
#include "platform/platform.hpp"
#include "support/scoped_env.hpp"

namespace vh::platform {
namespace {

TEST(X11Desktop, DisplayThatCannotBeOpenedLeavesTheSeamsNullAndTheDesktopEmpty) {
    const test::ScopedEnv unreachable("DISPLAY", ":9999");
    EXPECT_FALSE(x11::open_x11_desktop(std::make_shared<LinuxProcessRunner>()).has_value());

    const Platform platform = make_linux_platform();
    EXPECT_NE(platform.process_runner, nullptr);
    EXPECT_EQ(platform.window_system, nullptr);
    EXPECT_EQ(platform.input, nullptr);
    EXPECT_EQ(platform.clipboard, nullptr);
    EXPECT_EQ(platform.screen, nullptr);
    EXPECT_EQ(environment_awareness::capture(platform),
              environment_awareness::no_foreground_window_snapshot());
}

}  // namespace
}  // namespace vh::platform
