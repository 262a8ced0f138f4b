// The lock between processes: one holder at a time, released with its owner, and never kept by a
// program started while it was held.

#include "platform/file_lock.hpp"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "platform/linux/process_runner.hpp"
#include "support/file_modes.hpp"
#include "support/temp_dir.hpp"

namespace vh::platform {
namespace {

TEST(FileLock, OneHolderAtATimeUntilItGoesAway) {
    const test::TempDir dir;
    const auto file = dir / "app.lock";
    {
        const test::ScopedUmask umask(022);
        auto first = try_lock_file(file);
        ASSERT_TRUE(first) << first.error();
        ASSERT_TRUE(*first);
        EXPECT_TRUE((*first)->held());
        EXPECT_EQ(test::mode_of(file), 0600u);

        // Another open of the same file, as a second process would make, finds it held.
        auto second = try_lock_file(file);
        ASSERT_TRUE(second) << second.error();
        EXPECT_FALSE(*second);

        FileLock moved = std::move(**first);
        EXPECT_TRUE(moved.held());
        EXPECT_FALSE(try_lock_file(file).value());
    }
    auto again = try_lock_file(file);
    ASSERT_TRUE(again) << again.error();
    EXPECT_TRUE(*again);
}

TEST(FileLock, AProgramStartedWhileHeldDoesNotKeepIt) {
    const test::TempDir dir;
    const auto file = dir / "app.lock";
    LinuxProcessRunner runner;
    Pid child = 0;
    {
        auto lock = try_lock_file(file);
        ASSERT_TRUE(lock && *lock);
        auto started = runner.spawn_detached({.program = "sleep", .args = {"30"}});
        ASSERT_TRUE(started) << started.error();
        child = *started;
    }
    auto after = try_lock_file(file);
    ASSERT_TRUE(after) << after.error();
    EXPECT_TRUE(*after);
    (void)runner.kill_pid(child);
}

TEST(FileLock, AFileThatCannotBeMadeIsAnError) {
    const test::TempDir dir;
    const auto blocker = dir.write("blocker", "x");
    const auto locked = try_lock_file(blocker / "app.lock");
    ASSERT_FALSE(locked);
    EXPECT_NE(locked.error().find("(os error 20)"), std::string::npos) << locked.error();
}

}  // namespace
}  // namespace vh::platform
