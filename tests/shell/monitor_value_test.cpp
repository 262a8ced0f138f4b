#include "shell/headless/monitor_value.hpp"

#include <gtest/gtest.h>

#include "platform/fake/map_env.hpp"

namespace vh::shell::headless {
namespace {

TEST(ShellMonitorValue, ReadsWidthHeightAndScale) {
    struct Case {
        const char* value;
        MonitorInfo expected;
    };
    const Case cases[] = {
        {"1280x720@1.5", {1280, 720, 1.5, 0, 0}},
        {"1x1@0.25", {1, 1, 0.25, 0, 0}},
        {"65535x65535@3", {65535, 65535, 3.0, 0, 0}},
    };
    for (const auto& c : cases) {
        const auto monitor = parse_monitor_value(c.value);
        ASSERT_TRUE(monitor) << c.value << ": " << monitor.error();
        EXPECT_EQ(*monitor, c.expected) << c.value;
    }
}

TEST(ShellMonitorValue, RefusesEverythingElseWithOneText) {
    const char* values[] = {"abc",          "0x720@1",      "1280x720@0",   "1280x720@nan",
                            "1280x720@inf", "1280x720@-1",  "65536x720@1",  "1280x720",
                            "1280@1x720",   "1280x720@1.5x", " 1280x720@1", "+1280x720@1",
                            "1280x@1",      "x720@1"};
    for (const char* value : values) {
        const auto monitor = parse_monitor_value(value);
        ASSERT_FALSE(monitor) << value;
        EXPECT_EQ(monitor.error(), std::string("invalid VH_HEADLESS_MONITOR \"") + value +
                                       "\" (expected WIDTHxHEIGHT@SCALE)");
    }
}

TEST(ShellMonitorValue, TheEnvironmentOverridesTheDefaultMonitor) {
    platform::fake::MapEnv env;
    EXPECT_EQ(*monitor_from_env(&env), (MonitorInfo{1920, 1080, 1.0, 0, 0}));
    EXPECT_EQ(*monitor_from_env(nullptr), default_monitor());
    env.set("VH_HEADLESS_MONITOR", "");
    EXPECT_EQ(*monitor_from_env(&env), default_monitor());
    env.set("VH_HEADLESS_MONITOR", "800x600@2");
    EXPECT_EQ(*monitor_from_env(&env), (MonitorInfo{800, 600, 2.0, 0, 0}));
    env.set("VH_HEADLESS_MONITOR", "abc");
    EXPECT_FALSE(monitor_from_env(&env));
}

}  // namespace
}  // namespace vh::shell::headless
