// Loading the desktop module: the errors that stop a desktop start. (The module itself, loaded
// by the built program, is exercised by the desktop start tests.)

#include <gtest/gtest.h>

#include "shell/desktop_module.hpp"
#include "support/temp_dir.hpp"

namespace vh::shell {
namespace {

TEST(DesktopModule, SitsBesideTheProgram) {
    const auto path = desktop_module_path();
    ASSERT_TRUE(path) << path.error();
    EXPECT_EQ(path->parent_path(), std::filesystem::canonical("/proc/self/exe").parent_path());
    EXPECT_EQ(path->extension(), ".so");
}

TEST(DesktopModule, LoadErrorsSayWhichFileAndWhy) {
    const test::TempDir dir;
    const auto missing = dir / "vorn_halvex_os_desktop.so";
    const auto absent = load_desktop_backend(missing);
    ASSERT_FALSE(absent);
    EXPECT_NE(absent.error().find(missing.string()), std::string::npos) << absent.error();
    EXPECT_NE(absent.error().find("No such file"), std::string::npos) << absent.error();

    // A loadable library that is not the module.
    const auto other = load_desktop_backend("libm.so.6");
    ASSERT_FALSE(other);
    EXPECT_EQ(other.error().rfind("libm.so.6 has no vh_desktop_backend: ", 0), 0U)
        << other.error();
}

}  // namespace
}  // namespace vh::shell
