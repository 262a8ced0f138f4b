#include "control/task_manager.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/task_cancellation.hpp"
#include "support/diag_capture.hpp"
#include "support/fake_command_services.hpp"

namespace vh::control {
namespace {

using namespace std::chrono_literals;

struct Registry {
    test::ManualSteadyClock clock;
    TaskManager tasks{clock.as_function()};
};

TEST(TaskManager, SummaryListsActiveTasksInRegistrationOrder) {
    test::DiagCapture capture;
    Registry r;
    EXPECT_EQ(r.tasks.get_running_task_summary(), "I am currently idle and ready to assist.");
    EXPECT_EQ(r.tasks.get_active_task_id(), std::nullopt);

    r.tasks.register_task("plan", "Write the report", Priority::P2, 4);
    r.tasks.register_task("clean", "Clean Downloads Folder", Priority::P2, 0);
    r.tasks.register_task("done", "Old job", Priority::P2, 0);
    r.tasks.update_status("done", TaskStatus::Completed);
    r.tasks.update_progress("plan", 2, 4);
    ASSERT_TRUE(r.tasks.pause_task("clean"));

    EXPECT_EQ(r.tasks.get_running_task_summary(),
              "I am running working on: 'Write the report' (step 2 of 4)\n"
              "I am paused working on: 'Clean Downloads Folder'");
    EXPECT_EQ(r.tasks.get_active_task_id(), "plan");
    r.tasks.update_status("plan", TaskStatus::Failed);
    EXPECT_EQ(r.tasks.get_active_task_id(), "clean");
    EXPECT_EQ(r.tasks.get_task_snapshots().size(), 3U);
    EXPECT_EQ(capture.out_lines().front(),
              "TaskManager: Task 'plan' registered successfully with priority P2");
}

TEST(TaskManager, PauseAndResumeRefuseTheWrongState) {
    test::DiagCapture capture;
    Registry r;
    r.tasks.register_task("t1", "job", Priority::P2, 0);
    struct Case {
        bool pause;
        const char* id;
        std::optional<std::string> error;  // none: succeeds
        const char* status_after;
    };
    const Case cases[] = {
        {false, "t1", "Task is not paused (current state: Running)", "Running"},
        {true, "t1", std::nullopt, "Paused"},
        {true, "t1", "Task is not running (current state: Paused)", "Paused"},
        {false, "t1", std::nullopt, "Running"},
        {true, "nope", "Task not found", "Running"},
        {false, "nope", "Task not found", "Running"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pause ? "pause " : "resume ") + c.id);
        const Result<void> result = c.pause ? r.tasks.pause_task(c.id) : r.tasks.resume_task(c.id);
        if (c.error) {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error(), *c.error);
        } else {
            EXPECT_TRUE(result);
        }
        EXPECT_EQ(r.tasks.get_task_snapshots().at(0).status, c.status_after);
    }
}

TEST(TaskManager, EstimatesTheRemainingTimeFromTheSteps) {
    test::DiagCapture capture;
    Registry r;
    r.tasks.register_task("t1", "job", Priority::P2, 10);
    r.clock.advance(7s);
    r.tasks.update_progress("t1", 0, 10);  // no step done yet: no estimate
    EXPECT_EQ(r.tasks.get_task_snapshots().at(0).estimated_remaining_secs, std::nullopt);
    r.tasks.update_progress("t1", 3, 10);  // 7 * 7 / 3 = 16.33
    EXPECT_EQ(r.tasks.get_task_snapshots().at(0).estimated_remaining_secs, 16U);
    r.tasks.update_progress("t1", 10, 10);  // done: the estimate stays
    const TaskSnapshot snapshot = r.tasks.get_task_snapshots().at(0);
    EXPECT_EQ(snapshot.estimated_remaining_secs, 16U);
    EXPECT_EQ(snapshot.elapsed_secs, 7U);
    EXPECT_EQ(snapshot.current_step, 10U);
}

TEST(TaskManager, RollbackRunsNewestFirstAndReportsFailures) {
    test::DiagCapture capture;
    Registry r;
    r.tasks.register_task("t1", "job", Priority::P2, 0);
    std::vector<std::string> ran;
    r.tasks.register_rollback_action("t1", "undo A", [&ran] {
        ran.emplace_back("A");
        return Result<void>(ok());
    });
    r.tasks.register_rollback_action("t1", "undo B", [&ran]() -> Result<void> {
        ran.emplace_back("B");
        return err("disk full");
    });
    r.tasks.register_rollback_action("ghost", "never", [&ran] {
        ran.emplace_back("ghost");
        return Result<void>(ok());
    });

    const Result<void> result = cancel_and_rollback_task(r.tasks, "t1");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), R"(Rollback encountered failures: ["undo B: disk full"])");
    EXPECT_EQ(ran, (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(r.tasks.get_task_snapshots().at(0).status, "Cancelled");
    EXPECT_TRUE(r.tasks.is_cancelled("t1"));
    EXPECT_EQ(capture.err_lines(),
              (std::vector<std::string>{"TaskCancellation: Rollback step failed: disk full"}));
    const std::vector<std::string> expected_tail = {
        "TaskManager: Task 't1' status updated to Cancelled",
        "TaskCancellation: Rolling back task 't1'...",
        "TaskCancellation: Running rollback: undo B",
        "TaskCancellation: Running rollback: undo A",
    };
    const auto out = capture.out_lines();
    ASSERT_GE(out.size(), expected_tail.size());
    EXPECT_EQ(std::vector<std::string>(out.end() - 4, out.end()), expected_tail);

    // The list was consumed: a second rollback runs nothing and succeeds.
    EXPECT_TRUE(rollback_task(r.tasks, "t1"));
    EXPECT_EQ(ran.size(), 2U);
}

TEST(TaskManager, ReRegisteringReplacesTheTaskAndDropsItsUndoActions) {
    test::DiagCapture capture;
    Registry r;
    r.tasks.register_task("t1", "first", Priority::P2, 0);
    bool ran = false;
    r.tasks.register_rollback_action("t1", "undo", [&ran] {
        ran = true;
        return Result<void>(ok());
    });
    r.tasks.update_status("t1", TaskStatus::Cancelled);
    r.tasks.register_task("t1", "second", Priority::P1, 0);
    EXPECT_TRUE(r.tasks.take_rollback_actions("t1").empty());
    EXPECT_FALSE(ran);
    const auto snapshots = r.tasks.get_task_snapshots();
    ASSERT_EQ(snapshots.size(), 1U);
    EXPECT_EQ(snapshots[0].description, "second");
    EXPECT_EQ(snapshots[0].status, "Running");
    EXPECT_EQ(snapshots[0].priority, "P1");
}

}  // namespace
}  // namespace vh::control
