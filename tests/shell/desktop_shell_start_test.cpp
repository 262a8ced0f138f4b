// The program without --headless starts the desktop shell; with no X display that is a failed
// build, reported once, with the start-up failure code.

#include <string>

#include <gtest/gtest.h>

#include "support/headless_driver.hpp"
#include "support/temp_dir.hpp"

namespace vh::test {
namespace {

TEST(DesktopShellStart, WithoutADisplayTheBuildFailsNamingIt) {
    TempDir home;
    DriverOptions options;
    options.args = {};
    options.env = {{"LOCALAPPDATA", (home / "local").string()},
                   {"HOME", home.path().string()},
                   {"XDG_DATA_HOME", std::nullopt},
                   {"VH_FAKE_DESKTOP", "1"},
                   {"WAYLAND_DISPLAY", std::nullopt},
                   {"DISPLAY", ":4242"}};
    HeadlessDriver driver(options);
    const DriverEnd end = driver.wait();
    EXPECT_EQ(end.exit_code, 101);
    EXPECT_NE(end.err.find("Failed to build the application: cannot open display \":4242\"\n"),
              std::string::npos)
        << end.err;
    EXPECT_EQ(end.err.find("Application is exiting"), std::string::npos);
}

}  // namespace
}  // namespace vh::test
