// Folders made for a task and moves with the copy fallback, undone by the task's rollback, on
// real temporary folders.

#include "control/task_files.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "control/task_cancellation.hpp"
#include "platform/fake/faulty_file_moves.hpp"
#include "support/diag_capture.hpp"
#include "support/temp_dir.hpp"
#include "text/debug_quote.hpp"

namespace vh::control {
namespace {

namespace fs = std::filesystem;
using platform::fake::FaultyFileMoves;

struct Job {
    test::DiagCapture capture;
    TaskManager tasks;
    test::TempDir dir;
    std::shared_ptr<FaultyFileMoves> files = std::make_shared<FaultyFileMoves>();

    Job() { tasks.register_task("t", "Tidy", Priority::P2, 1); }
    std::vector<std::string> tree() const { return test::list_tree(dir.path()); }
};

// What the rollback leaves of the folders a/b/c, made with their parents, when each one holds
// what the case puts there before the rollback.
TEST(MakeFolderForTask, TheRollbackRemovesOnlyTheFoldersItMadeThatAreEmpty) {
    const struct {
        std::string name;
        std::vector<std::string> put;  // files written (relative) before the rollback
        std::vector<std::string> left;
    } cases[] = {
        {"all empty", {}, {"a"}},
        {"a file kept in the innermost", {"a/b/c/kept"}, {"a", "a/b", "a/b/c", "a/b/c/kept"}},
        {"a file kept in the middle", {"a/b/kept"}, {"a", "a/b", "a/b/kept"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Job job;
        fs::create_directories(job.dir / "a");  // there before: never removed
        ASSERT_TRUE(make_folder_for_task(job.tasks, "t", job.dir / "a/b/c"));
        ASSERT_TRUE(make_folder_for_task(job.tasks, "t", job.dir / "a/b/c"));  // nothing new
        for (const std::string& file : c.put) test::write_file(job.dir / file, "user's");
        job.capture.clear();

        ASSERT_TRUE(rollback_task(job.tasks, "t"));
        EXPECT_EQ(job.tree(), c.left);
        // One undo for each folder made, the innermost first.
        const auto out = job.capture.out_lines();
        ASSERT_GE(out.size(), 3U);
        EXPECT_EQ(out[1], "TaskCancellation: Running rollback: Remove folder " +
                              text::debug_quote((job.dir / "a/b/c").string()) + " when empty");
        EXPECT_EQ(std::count_if(out.begin(), out.end(),
                                [](const std::string& line) {
                                    return line.starts_with("TaskCancellation: Running rollback:");
                                }),
                  2);
    }
}

TEST(MakeFolderForTask, AFolderReplacedByAFileIsLeftAlone) {
    Job job;
    ASSERT_TRUE(make_folder_for_task(job.tasks, "t", job.dir / "made"));
    fs::remove(job.dir / "made");
    test::write_file(job.dir / "made", "now a file");
    ASSERT_TRUE(rollback_task(job.tasks, "t"));
    EXPECT_EQ(test::read_file(job.dir / "made"), "now a file");
}

TEST(MakeFolderForTask, AFolderThatCannotBeMadeIsAnErrorWithNothingRegistered) {
    Job job;
    test::write_file(job.dir / "file", "x");
    const Result<void> made = make_folder_for_task(job.tasks, "t", job.dir / "file/sub");
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error(), "Not a directory (os error 20)");
    EXPECT_TRUE(job.tasks.take_rollback_actions("t").empty());
}

// A move across file systems (both renames refused as such) is a complete copy and the removal
// of the source, forward and back; nothing is lost or left behind.
TEST(MoveForTask, TheCopyFallbackMovesAndUndoesAcrossFileSystems) {
    Job job;
    const fs::path from = job.dir.write("a.pdf", "bytes of a");
    const fs::path to = job.dir / "Documents/a.pdf";
    fs::create_directories(to.parent_path());
    job.files->fail_call(FaultyFileMoves::Kind::Rename, 1, "Invalid cross-device link (os error 18)");
    job.files->fail_call(FaultyFileMoves::Kind::Rename, 2, "Invalid cross-device link (os error 18)");

    ASSERT_TRUE(move_for_task(job.tasks, job.files, "t", from, to, CopyFallback::Yes));
    EXPECT_EQ(job.tree(), (std::vector<std::string>{"Documents", "Documents/a.pdf"}));
    ASSERT_TRUE(rollback_task(job.tasks, "t"));
    EXPECT_EQ(job.tree(), (std::vector<std::string>{"Documents", "a.pdf"}));
    EXPECT_EQ(test::read_file(from), "bytes of a");
    EXPECT_EQ(job.files->calls(FaultyFileMoves::Kind::Copy), 2U);

    // Without the fallback the refused rename is the answer, and nothing moves.
    job.files->fail_call(FaultyFileMoves::Kind::Rename, 3, "Invalid cross-device link (os error 18)");
    EXPECT_EQ(move_for_task(job.tasks, job.files, "t", from, to, CopyFallback::No).error(),
              "Invalid cross-device link (os error 18)");
    EXPECT_EQ(job.files->calls(FaultyFileMoves::Kind::Copy), 2U);
}

TEST(MoveForTask, TheFallbackNeverCopiesOntoATakenName) {
    Job job;
    const fs::path from = job.dir.write("a.pdf", "mine");
    const fs::path to = job.dir.write("b.pdf", "theirs");
    EXPECT_EQ(move_for_task(job.tasks, job.files, "t", from, to, CopyFallback::Yes).error(),
              "File exists (os error 17)");
    EXPECT_EQ(test::read_file(from), "mine");
    EXPECT_EQ(test::read_file(to), "theirs");
    EXPECT_EQ(job.files->calls(FaultyFileMoves::Kind::Copy), 0U);
    EXPECT_TRUE(job.tasks.take_rollback_actions("t").empty());
}

}  // namespace
}  // namespace vh::control
