#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "shell/app_context.hpp"
#include "shell/embedded_asset.hpp"

namespace vh::shell {
namespace {

TEST(ShellContextExtras, DefaultIconIsASixteenPixelSquareOfRgba) {
    const auto context = build_context();
    ASSERT_TRUE(context) << context.error();
    const RgbaImage& icon = context->default_icon;
    EXPECT_EQ(icon.width, 16U);
    EXPECT_EQ(icon.height, 16U);
    ASSERT_EQ(icon.pixels.size(), 1024U);
    // A round picture: opaque in the middle, transparent in the corners.
    const auto alpha = [&](unsigned x, unsigned y) { return icon.pixels[(y * 16 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(8, 8), 255);
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(15, 15), 0);
}

TEST(ShellContextExtras, CarriesTheBridgeSourceAsWritten) {
    const auto context = build_context();
    ASSERT_TRUE(context) << context.error();
    std::ifstream in(std::string(VH_TEST_FIXTURES_DIR) + "/../../src/shell/bridge.js",
                     std::ios::binary);
    std::ostringstream source;
    source << in.rdbuf();
    ASSERT_FALSE(source.str().empty());
    EXPECT_EQ(context->bridge_script, source.str());
    EXPECT_EQ(bridge_script_source(), source.str());
}

// This program links the core library and not the desktop shell's, so neither GTK nor WebKit
// may be loaded into it: the core's link interface must not pull them in.
TEST(ShellContextExtras, CoreLibraryLinksNeitherGtkNorWebKit) {
    std::ifstream maps("/proc/self/maps");
    ASSERT_TRUE(maps);
    std::set<std::string> libraries;
    std::string line;
    while (std::getline(maps, line)) {
        const auto slash = line.find('/');
        if (slash != std::string::npos) libraries.insert(line.substr(slash));
    }
    ASSERT_FALSE(libraries.empty());
    bool saw_libc = false;
    for (const auto& library : libraries) {
        saw_libc = saw_libc || library.find("libc.so") != std::string::npos;
        EXPECT_EQ(library.find("libgtk"), std::string::npos) << library;
        EXPECT_EQ(library.find("libwebkit"), std::string::npos) << library;
        EXPECT_EQ(library.find("libjavascriptcore"), std::string::npos) << library;
    }
    EXPECT_TRUE(saw_libc);
}

}  // namespace
}  // namespace vh::shell
