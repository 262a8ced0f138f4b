// The built scenario program on the real process table, with a stand-in editor first on PATH
// (the first program the notepad row tries): its own editor is started and ended, one that was
// running before is spared, and without any editor the launch check fails and the store stays.
// Every editor process on the machine counts, so these tests hold the editor_processes lock.

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/linux/process_runner.hpp"
#include "support/parley_driver.hpp"

namespace vh::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kStandIn = fs::canonical(VH_STAND_IN_EDITOR);

// The pids of the stand-in editors running now (by their executable).
std::set<pid_t> stand_ins() {
    std::set<pid_t> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code error;
        const fs::path exe = fs::read_symlink(entry.path() / "exe", error);
        if (!error && exe == kStandIn) found.insert(static_cast<pid_t>(std::stoi(name)));
    }
    return found;
}

// The stand-ins once they are the expected ones, or what runs at the deadline.
std::set<pid_t> stand_ins_settled(const std::set<pid_t>& expected) {
    const auto until = std::chrono::steady_clock::now() + 5s;
    std::set<pid_t> now = stand_ins();
    while (now != expected && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(20ms);
        now = stand_ins();
    }
    return now;
}

// A real desktop run: a display named (the table's programs want one; the stand-in never opens
// it), no desktop entries, and PATH holding only the given folder.
DriverOptions real_run(const ParleyHome& home, std::vector<std::string> args,
                       const fs::path& path_folder) {
    fs::create_directories(home.home / "no-entries");
    DriverOptions options = home.options(std::move(args), false,
                                         {{"DISPLAY", ":4242"},
                                          {"PATH", path_folder.string()},
                                          {"XDG_DATA_DIRS", (home.home / "no-entries").string()}});
    options.deadline = std::chrono::seconds(60);
    return options;
}

class ParleyEditorTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(stand_ins().empty()) << "a stand-in editor already runs"; }

    ParleyHome home;
    fs::path database = home.home / "conv.db";
};

TEST_F(ParleyEditorTest, ItsOwnEditorIsStartedSeenAndEnded) {
    const DriverEnd end = home.run(real_run(home, {database.string()}, kStandIn.parent_path()));
    EXPECT_EQ(end.exit_code, 0) << end.err;
    EXPECT_LT(line_index(end.out, "  Is notepad running before test? false"), end.out.size());
    EXPECT_LT(line_index(end.out, "  Is notepad running after test? true"), end.out.size());
    EXPECT_LT(line_index(end.out, "=== Integration Test Passed Successfully ==="), end.out.size());
    EXPECT_TRUE(stand_ins_settled({}).empty());
    EXPECT_FALSE(fs::exists(database));
}

TEST_F(ParleyEditorTest, AnEditorRunningBeforeIsSpared) {
    platform::LinuxProcessRunner runner;
    const auto users = runner.spawn_detached(platform::ProcessSpec{.program = kStandIn.string()});
    ASSERT_TRUE(users) << users.error();
    const auto theirs = static_cast<pid_t>(*users);
    ASSERT_EQ(stand_ins_settled({theirs}), std::set<pid_t>{theirs});

    const DriverEnd end = home.run(real_run(home, {database.string()}, kStandIn.parent_path()));
    EXPECT_EQ(end.exit_code, 0) << end.err;
    EXPECT_LT(line_index(end.out, "  Is notepad running before test? true"), end.out.size());
    EXPECT_EQ(stand_ins_settled({theirs}), std::set<pid_t>{theirs});
    EXPECT_TRUE(runner.is_alive(*users));
    ASSERT_TRUE(runner.kill_pid(*users));
    EXPECT_TRUE(stand_ins_settled({}).empty());
}

TEST_F(ParleyEditorTest, WithoutAnEditorTheCheckFailsAndTheNextRunClearsTheStore) {
    const fs::path empty = home.home / "empty";
    fs::create_directories(empty);
    const DriverEnd failed = home.run(real_run(home, {database.string()}, empty));
    EXPECT_EQ(failed.exit_code, 101) << failed.err;
    // Nothing of the program's own follows the failed check (the reply thread may still speak).
    EXPECT_LT(line_index(failed.out, "  Is notepad running after test? false"), failed.out.size());
    EXPECT_EQ(line_index(failed.out, "  Closing notepad..."), failed.out.size());
    EXPECT_NE(failed.err.find("Notepad should be verified as running\n"), std::string::npos)
        << failed.err;
    EXPECT_TRUE(fs::exists(database));

    const DriverEnd again = home.run(real_run(home, {database.string()}, kStandIn.parent_path()));
    EXPECT_EQ(again.exit_code, 0) << again.err;
    for (const auto& entry : fs::directory_iterator(home.home.path())) {
        EXPECT_FALSE(entry.path().filename().string().starts_with("conv.db")) << entry.path();
    }
    EXPECT_TRUE(stand_ins_settled({}).empty());
}

}  // namespace
}  // namespace vh::test
