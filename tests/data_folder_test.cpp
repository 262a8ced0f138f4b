// Claiming the data folder at start: made private, narrowed with a line, and locked once.

#include "data_folder.hpp"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/fake/map_env.hpp"
#include "support/diag_capture.hpp"
#include "support/file_modes.hpp"
#include "support/temp_dir.hpp"

namespace vh::data_folder {
namespace {

namespace fs = std::filesystem;

struct Home {
    test::TempDir dir;
    platform::fake::MapEnv env;
    Home() { env.set("LOCALAPPDATA", (dir / "local").string()); }
    fs::path folder() const { return dir / "local" / "vorn_halvex_os"; }
};

TEST(DataFolder, AMissingFolderIsMadePrivateAndLocked) {
    Home home;
    test::DiagCapture capture;
    const test::ScopedUmask umask(022);
    auto lock = claim(home.env);
    ASSERT_TRUE(lock) << lock.error();
    EXPECT_TRUE(lock->held());
    EXPECT_EQ(test::mode_of(home.dir / "local"), 0700u);
    EXPECT_EQ(test::mode_of(home.folder()), 0700u);
    EXPECT_EQ(test::mode_of(home.folder() / kLockFile), 0600u);
    EXPECT_TRUE(capture.err_lines().empty());
}

TEST(DataFolder, AWiderFolderIsNarrowedWithOneLine) {
    Home home;
    fs::create_directories(home.folder());
    fs::permissions(home.folder(), static_cast<fs::perms>(0755));
    test::DiagCapture capture;
    auto lock = claim(home.env);
    ASSERT_TRUE(lock) << lock.error();
    EXPECT_EQ(test::mode_of(home.folder()), 0700u);
    EXPECT_EQ(capture.err_lines(),
              std::vector<std::string>{"Data folder: " + home.folder().string() +
                                       " was open to other users (mode 0755); narrowed to 0700"});
}

TEST(DataFolder, ASecondClaimOnTheFolderFailsNamingItAndAnotherFolderIsFree) {
    Home home;
    auto first = claim(home.env);
    ASSERT_TRUE(first && first->held());

    auto second = claim(home.env);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), "Data folder: another vorn_halvex_os is already running on " +
                                  home.folder().string() + "; this one exits.");

    Home other;
    auto elsewhere = claim(other.env);
    ASSERT_TRUE(elsewhere) << elsewhere.error();
    EXPECT_TRUE(elsewhere->held());
}

TEST(DataFolder, TroubleOtherThanAHolderLetsTheRunGoOnUnlocked) {
    struct Case {
        const char* name;
        bool blocked;  // LOCALAPPDATA is a regular file
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"no data folder", false,
         {"Data folder: none is set (LOCALAPPDATA, XDG_DATA_HOME or HOME), so it is not locked"}},
        {"folder cannot be made", true, {}},  // the store's open names it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::TempDir dir;
        platform::fake::MapEnv env;
        if (c.blocked) env.set("LOCALAPPDATA", dir.write("local", "x").string());
        test::DiagCapture capture;
        auto lock = claim(env);
        ASSERT_TRUE(lock) << lock.error();
        EXPECT_FALSE(lock->held());
        EXPECT_EQ(capture.err_lines(), c.lines);
    }
}

}  // namespace
}  // namespace vh::data_folder
