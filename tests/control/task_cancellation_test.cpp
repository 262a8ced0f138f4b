// Moves a job makes through safe_rename and undoing them, on real temporary folders.

#include "control/task_cancellation.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "app_state.hpp"
#include "command_arbitrator.hpp"
#include "control/emergency_stop.hpp"
#include "platform/fake/faulty_file_moves.hpp"
#include "support/diag_capture.hpp"
#include "support/fake_command_services.hpp"
#include "support/fake_speech.hpp"
#include "support/recording_app.hpp"
#include "support/temp_dir.hpp"
#include "text/debug_quote.hpp"

namespace vh::control {
namespace {

namespace fs = std::filesystem;
using platform::fake::FaultyFileMoves;

// A registry with one running task "t", three files a, b, c in a temporary folder and the fake
// moves over them.
struct Job {
    test::DiagCapture capture;
    test::ManualSteadyClock clock;
    TaskManager tasks{clock.as_function()};
    test::TempDir dir;
    std::shared_ptr<FaultyFileMoves> files = std::make_shared<FaultyFileMoves>();
    std::vector<fs::path> sources;

    Job() {
        tasks.register_task("t", "Tidy", Priority::P2, 3);
        for (const char* name : {"a", "b", "c"}) {
            sources.push_back(dir.write(name, std::string("bytes of ") + name));
        }
    }
    fs::path moved(std::size_t i) const { return sources[i].string() + "2"; }
    Result<void> move(std::size_t i) { return safe_rename(tasks, files, "t", sources[i], moved(i)); }

    // Every file's bytes in the folder, sorted: the same before and after means nothing was lost
    // or overwritten.
    std::vector<std::string> contents() const {
        std::vector<std::string> all;
        for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
            if (entry.is_regular_file()) all.push_back(*test::read_file(entry.path()));
        }
        std::sort(all.begin(), all.end());
        return all;
    }
    std::string undo_text(std::size_t i) const {
        return "Restore renamed file from " + text::debug_quote(moved(i).string()) + " back to " +
               text::debug_quote(sources[i].string());
    }
};

std::string q(const fs::path& path) { return text::debug_quote(path.string()); }

TEST(SafeRename, RefusesWithoutMovingOrRecording) {
    Job job;
    job.tasks.update_status("t", TaskStatus::Cancelled);
    EXPECT_EQ(job.move(0).error(), "Task was cancelled");
    job.tasks.update_status("t", TaskStatus::Running);

    const fs::path nope = job.dir / "nope";
    EXPECT_EQ(safe_rename(job.tasks, job.files, "t", nope, job.dir / "x").error(),
              "Source path does not exist: " + q(nope));

    test::write_file(job.moved(1), "already here");
    EXPECT_EQ(job.move(1).error(), "File exists (os error 17)");
    EXPECT_EQ(test::read_file(job.sources[1]), "bytes of b");
    EXPECT_EQ(test::read_file(job.moved(1)), "already here");

    EXPECT_TRUE(fs::exists(job.sources[0]));
    EXPECT_TRUE(job.tasks.take_rollback_actions("t").empty());
    EXPECT_TRUE(job.tasks.get_task_snapshots().at(0).affected_files.empty());
}

TEST(SafeRename, RollbackMovesEveryFileBackNewestFirst) {
    Job job;
    for (std::size_t i = 0; i < 3; ++i) ASSERT_TRUE(job.move(i));
    EXPECT_EQ(job.tasks.get_task_snapshots().at(0).affected_files,
              (std::vector<std::string>{job.sources[0].string(), job.moved(0).string(),
                                        job.sources[1].string(), job.moved(1).string(),
                                        job.sources[2].string(), job.moved(2).string()}));
    job.capture.clear();

    ASSERT_TRUE(rollback_task(job.tasks, "t"));

    std::vector<std::string> expected = {"TaskCancellation: Rolling back task 't'..."};
    for (std::size_t i : {2, 1, 0}) {
        expected.push_back("TaskCancellation: Running rollback: " + job.undo_text(i));
        expected.push_back("Rollback: Successfully moved " + q(job.moved(i)) + " back to " +
                           q(job.sources[i]));
    }
    EXPECT_EQ(job.capture.out_lines(), expected);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(fs::exists(job.sources[i]));

    job.capture.clear();
    ASSERT_TRUE(rollback_task(job.tasks, "t"));
    ASSERT_TRUE(rollback_task(job.tasks, "ghost"));
    EXPECT_EQ(job.capture.out_lines(),
              (std::vector<std::string>{"TaskCancellation: Rolling back task 't'...",
                                        "TaskCancellation: Rolling back task 'ghost'..."}));
}

TEST(SafeRename, UndoOfAGoneFileSucceedsAndAnOccupiedSourceIsReported) {
    Job job;
    for (std::size_t i = 0; i < 3; ++i) ASSERT_TRUE(job.move(i));
    fs::remove(job.moved(0));  // a's moved copy is gone
    test::write_file(job.sources[1], "newcomer");  // b's old place is taken
    job.capture.clear();

    const Result<void> result = rollback_task(job.tasks, "t");

    ASSERT_FALSE(result);
    // The failure names the file left behind and why it stays.
    const std::string left = text::debug_quote(job.moved(1).string()) + " stays where it is (" +
                             text::debug_quote(job.sources[1].string()) + " is taken)";
    EXPECT_EQ(result.error(), "Rollback encountered failures: " +
                                  text::debug_quote_list({job.undo_text(1) + ": " + left}));
    EXPECT_EQ(job.capture.err_lines(),
              (std::vector<std::string>{"TaskCancellation: Rollback step failed: " + left}));
    EXPECT_EQ(test::read_file(job.sources[2]), "bytes of c");
    EXPECT_EQ(test::read_file(job.moved(1)), "bytes of b");
    EXPECT_EQ(test::read_file(job.sources[1]), "newcomer");
    EXPECT_FALSE(fs::exists(job.sources[0]));
    // One success line: c's. The gone file's undo says nothing.
    const auto out = job.capture.out_lines();
    EXPECT_EQ(std::count_if(out.begin(), out.end(),
                            [](const std::string& l) { return l.starts_with("Rollback: "); }),
              1);
}

TEST(SafeRename, InjectedFailuresNeverLoseOrOverwriteAFile) {
    // The second rename fails.
    {
        Job job;
        const auto before = job.contents();
        job.files->fail_call(FaultyFileMoves::Kind::Rename, 2, "Permission denied (os error 13)");
        EXPECT_TRUE(job.move(0));
        EXPECT_EQ(job.move(1).error(), "Permission denied (os error 13)");
        EXPECT_TRUE(job.move(2));
        EXPECT_EQ(test::read_file(job.sources[1]), "bytes of b");
        EXPECT_EQ(job.tasks.get_task_snapshots().at(0).affected_files,
                  (std::vector<std::string>{job.sources[0].string(), job.moved(0).string(),
                                            job.sources[2].string(), job.moved(2).string()}));
        job.capture.clear();
        ASSERT_TRUE(rollback_task(job.tasks, "t"));
        const auto out = job.capture.out_lines();
        ASSERT_EQ(out.size(), 5U);
        EXPECT_EQ(out[1], "TaskCancellation: Running rollback: " + job.undo_text(2));
        EXPECT_EQ(out[3], "TaskCancellation: Running rollback: " + job.undo_text(0));
        EXPECT_EQ(job.contents(), before);
        for (const fs::path& source : job.sources) EXPECT_TRUE(fs::exists(source));
    }
    // The middle undo fails: the hook puts a file in b's old place just before it runs.
    {
        Job job;
        for (std::size_t i = 0; i < 3; ++i) ASSERT_TRUE(job.move(i));
        const fs::path b_source = job.sources[1];
        job.files->set_hook([b_source](FaultyFileMoves::Kind, std::size_t n, const fs::path&,
                                       const fs::path&) {
            if (n == 5) test::write_file(b_source, "occupier");  // renames 4, 5, 6 are undos
        });
        const Result<void> result = rollback_task(job.tasks, "t");
        ASSERT_FALSE(result);
        EXPECT_NE(result.error().find(text::debug_quote(
                      job.undo_text(1) + ": " + text::debug_quote(job.moved(1).string()) +
                      " stays where it is (" + text::debug_quote(b_source.string()) +
                      " is taken)")),
                  std::string::npos);
        EXPECT_EQ(test::read_file(job.sources[0]), "bytes of a");
        EXPECT_EQ(test::read_file(job.sources[2]), "bytes of c");
        EXPECT_EQ(test::read_file(b_source), "occupier");
        EXPECT_EQ(test::read_file(job.moved(1)), "bytes of b");  // named in the failure text
    }
}

TEST(SafeRename, AMoveFinishingAfterTheRollbackIsUndoneByTheNextOne) {
    Job job;
    std::latch in_rename(1);
    std::latch rolled_back(1);
    job.files->set_hook([&](FaultyFileMoves::Kind, std::size_t n, const fs::path&,
                            const fs::path&) {
        if (n != 1) return;
        in_rename.count_down();
        rolled_back.wait();
    });
    Result<void> moved = err(std::string("not run"));
    std::thread mover([&] { moved = job.move(0); });
    in_rename.wait();
    ASSERT_TRUE(cancel_and_rollback_task(job.tasks, "t"));  // finds nothing yet
    rolled_back.count_down();
    mover.join();
    ASSERT_TRUE(moved);
    EXPECT_TRUE(fs::exists(job.moved(0)));

    ASSERT_TRUE(rollback_task(job.tasks, "t"));
    EXPECT_EQ(test::read_file(job.sources[0]), "bytes of a");
    EXPECT_FALSE(fs::exists(job.moved(0)));
}

TEST(SafeRename, EmergencyStopWakesAPausedJobAndUndoesItsMoves) {
    Job job;
    test::RecordingApp app;
    test::FakeSpeech speech;
    // The hook pauses the task just after the second move has been made (the third rename call
    // is the job's next move, which never comes).
    std::size_t renames = 0;
    TaskManager& tasks = job.tasks;
    job.files->set_hook([&](FaultyFileMoves::Kind, std::size_t n, const fs::path&,
                            const fs::path&) { renames = n; });
    Result<void> outcome = ok();
    std::thread worker([&] {
        for (std::size_t i = 0; i < 3; ++i) {
            if (auto passed = pause_point(tasks, "t"); !passed) {
                outcome = passed;
                return;
            }
            if (auto step = job.move(i); !step) {
                outcome = step;
                return;
            }
            if (i == 1) {
                EXPECT_TRUE(tasks.pause_task("t"));
            }
        }
    });
    const auto rx = tasks.get_pause_rx("t");
    while (rx->waiting() == 0) std::this_thread::yield();

    CommandArbitrator arbitrator;
    trigger_emergency_stop(app.handle(), nullptr, tasks, arbitrator);
    worker.join();

    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), "Task was cancelled");
    EXPECT_EQ(renames, 4U);  // two moves and their two undos
    EXPECT_EQ(test::read_file(job.sources[0]), "bytes of a");
    EXPECT_EQ(test::read_file(job.sources[1]), "bytes of b");
    EXPECT_EQ(test::read_file(job.sources[2]), "bytes of c");
    EXPECT_FALSE(fs::exists(job.moved(2)));
    EXPECT_EQ(tasks.get_task_status("t"), TaskStatus::Cancelled);
    EXPECT_EQ(speech.spoken(), test::sentences_of({"Emergency stop. Stopped 'Tidy'."}));
    std::vector<std::string> events;
    for (const auto& emitted : app.emits()) events.push_back(emitted.name);
    EXPECT_EQ(events, (std::vector<std::string>{"voice-state-change", "dialogue-event"}));
}

}  // namespace
}  // namespace vh::control
