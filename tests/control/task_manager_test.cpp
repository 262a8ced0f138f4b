#include "control/task_manager.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/task_cancellation.hpp"
#include "control/task_json.hpp"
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

TEST(TaskManager, ProgressStoresTheNumbersAndKeepsTheEstimateAtTheEnds) {
    test::DiagCapture capture;
    Registry r;
    r.tasks.register_task("t1", "job", Priority::P2, 10);
    r.clock.advance(7s);
    const std::pair<std::uint64_t, std::uint64_t> edges[] = {{0, 10}, {10, 10}, {12, 10}};
    for (const auto& [current, total] : edges) {
        SCOPED_TRACE(current);
        r.tasks.update_progress("t1", current, total);
        const TaskSnapshot snapshot = r.tasks.get_task_snapshots().at(0);
        EXPECT_EQ(snapshot.current_step, current);
        EXPECT_EQ(snapshot.total_steps, total);
        EXPECT_EQ(snapshot.estimated_remaining_secs, std::nullopt);
    }
    r.tasks.update_progress("t1", 3, 10);
    r.tasks.update_progress("t1", 12, 10);
    EXPECT_EQ(r.tasks.get_task_snapshots().at(0).estimated_remaining_secs, 16U);
}

TEST(TaskManager, SummaryOfOnePausedTaskWithoutSteps) {
    test::DiagCapture capture;
    Registry r;
    r.tasks.register_task("tidy", "Tidy", Priority::P2, 0);
    ASSERT_TRUE(r.tasks.pause_task("tidy"));
    EXPECT_EQ(r.tasks.get_running_task_summary(), "I am paused working on: 'Tidy'");
}

TEST(TaskManager, PauseAllRunningPausesOnlyRunningTasks) {
    test::DiagCapture capture;
    Registry r;
    r.tasks.register_task("a", "A", Priority::P2, 0);
    r.tasks.register_task("b", "B", Priority::P2, 0);
    r.tasks.register_task("c", "C", Priority::P2, 0);
    ASSERT_TRUE(r.tasks.pause_task("b"));
    r.tasks.update_status("c", TaskStatus::Completed);
    capture.clear();

    r.tasks.pause_all_running();

    EXPECT_EQ(r.tasks.get_task_status("a"), TaskStatus::Paused);
    EXPECT_EQ(r.tasks.get_task_status("b"), TaskStatus::Paused);
    EXPECT_EQ(r.tasks.get_task_status("c"), TaskStatus::Completed);
    EXPECT_TRUE(r.tasks.get_pause_rx("a")->borrow());
    EXPECT_EQ(capture.out_lines(),
              (std::vector<std::string>{"TaskManager: Automatically paused task 'a'"}));

    capture.clear();
    r.tasks.resume_all_paused();
    EXPECT_EQ(r.tasks.get_task_status("a"), TaskStatus::Running);
    EXPECT_EQ(r.tasks.get_task_status("b"), TaskStatus::Running);
    EXPECT_FALSE(r.tasks.get_pause_rx("b")->borrow());
    EXPECT_EQ(capture.out_lines(), (std::vector<std::string>{
                                       "TaskManager: Automatically resumed task 'a'",
                                       "TaskManager: Automatically resumed task 'b'"}));
}

TEST(TaskManager, StatusQueriesAndThePauseFlag) {
    test::DiagCapture capture;
    Registry r;
    r.tasks.register_task("t1", "job", Priority::P2, 0);
    EXPECT_FALSE(r.tasks.is_paused("t1"));
    EXPECT_EQ(r.tasks.get_task_status("ghost"), std::nullopt);
    EXPECT_EQ(r.tasks.get_pause_rx("ghost"), std::nullopt);
    EXPECT_FALSE(r.tasks.is_paused("ghost"));

    ASSERT_TRUE(r.tasks.pause_task("t1"));
    EXPECT_TRUE(r.tasks.is_paused("t1"));
    EXPECT_TRUE(r.tasks.get_pause_rx("t1")->borrow());
    // Running through update_status changes the status only.
    r.tasks.update_status("t1", TaskStatus::Running);
    EXPECT_TRUE(r.tasks.get_pause_rx("t1")->borrow());
    // A terminal status clears the flag.
    r.tasks.update_status("t1", TaskStatus::Failed);
    EXPECT_FALSE(r.tasks.get_pause_rx("t1")->borrow());
}

TEST(TaskManager, AffectedFilesAreRecordedOnceInFirstOrder) {
    test::DiagCapture capture;
    Registry r;
    r.tasks.register_task("t1", "job", Priority::P2, 0);
    for (const char* path : {"/a", "/b", "/a", "/c", "/b"}) r.tasks.register_affected_file("t1", path);
    r.tasks.register_affected_file("ghost", "/x");
    EXPECT_EQ(r.tasks.get_task_snapshots().at(0).affected_files,
              (std::vector<std::string>{"/a", "/b", "/c"}));

    std::vector<std::string> order;
    for (const char* name : {"first", "second"}) {
        r.tasks.register_rollback_action("t1", name, [] { return Result<void>(ok()); });
    }
    for (const RollbackAction& action : r.tasks.take_rollback_actions("t1")) {
        order.push_back(action.description);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(r.tasks.take_rollback_actions("t1").empty());
}

TEST(Priority, DeterminedByCommandThenSource) {
    struct Case {
        const char* command;
        const char* source;
        Priority expected;
    };
    const Case cases[] = {
        {"Abort", "planner", Priority::P0},   {"abort mission", "", Priority::P1},
        {" stop", "sensor", Priority::P3},    {"open", "File", Priority::P4},
        {"open", "planner", Priority::P2},    {"HEALTH_CHECK", "", Priority::P3},
        {"What are you doing?", "file", Priority::P1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " / " + c.source);
        EXPECT_EQ(determine_priority(c.command, c.source), c.expected);
    }
}

TEST(TaskJson, WritesAndReadsTheRegistryTypes) {
    const TaskSnapshot snapshot{"plan_x", "x", "Paused", "P2", 2, 5, 9, 7, {"/a", "/b"}};
    const OrderedJson json = to_json(snapshot);
    EXPECT_EQ(dump_compact(json),
              R"({"id":"plan_x","description":"x","status":"Paused","priority":"P2",)"
              R"("current_step":2,"total_steps":5,"elapsed_secs":9,)"
              R"("estimated_remaining_secs":7,"affected_files":["/a","/b"]})");
    EXPECT_EQ(task_snapshot_from_json(json).value(), snapshot);
    EXPECT_EQ(task_status_from_json(to_json(TaskStatus::Cancelled)).value(),
              TaskStatus::Cancelled);
    EXPECT_EQ(priority_from_json(to_json(Priority::P4)).value(), Priority::P4);

    EXPECT_EQ(task_status_from_json(OrderedJson("Done")).error(),
              "unknown variant `Done`, expected enum TaskStatus");
    EXPECT_EQ(priority_from_json(OrderedJson("P9")).error(),
              "unknown variant `P9`, expected enum Priority");
    const auto not_struct = task_snapshot_from_json(OrderedJson::array());
    ASSERT_FALSE(not_struct);
    EXPECT_NE(not_struct.error().find("expected struct TaskSnapshot"), std::string::npos);
    OrderedJson missing = json;
    missing.erase("status");
    EXPECT_FALSE(task_snapshot_from_json(missing));
}

TEST(TaskManager, TryRegisterRefusesAnActiveIdAndReplacesAFinishedOne) {
    test::DiagCapture capture;
    Registry r;
    const std::string line = "TaskManager: Task 'job' registered successfully with priority P2";
    EXPECT_TRUE(r.tasks.try_register_task("job", "first", Priority::P2, 100));
    EXPECT_EQ(capture.out_lines(), std::vector<std::string>{line});
    bool undone = false;
    r.tasks.register_rollback_action("job", "undo", [&undone] {
        undone = true;
        return Result<void>(ok());
    });
    r.tasks.update_progress("job", 3, 7);

    for (const TaskStatus active : {TaskStatus::Running, TaskStatus::Paused}) {
        SCOPED_TRACE(std::string(task_status_name(active)));
        r.tasks.update_status("job", active);
        capture.clear();
        EXPECT_FALSE(r.tasks.try_register_task("job", "second", Priority::P0, 100));
        EXPECT_TRUE(capture.out_lines().empty());
        const TaskSnapshot kept = r.tasks.get_task_snapshots().at(0);
        EXPECT_EQ(kept.description, "first");
        EXPECT_EQ(kept.current_step, 3U);
        EXPECT_EQ(kept.status, task_status_name(active));
    }

    r.tasks.update_status("job", TaskStatus::Completed);
    capture.clear();
    EXPECT_TRUE(r.tasks.try_register_task("job", "second", Priority::P2, 100));
    EXPECT_EQ(capture.out_lines(), std::vector<std::string>{line});
    const auto snapshots = r.tasks.get_task_snapshots();
    ASSERT_EQ(snapshots.size(), 1U);
    EXPECT_EQ(snapshots[0].description, "second");
    EXPECT_EQ(snapshots[0].status, "Running");
    EXPECT_TRUE(r.tasks.take_rollback_actions("job").empty());
    EXPECT_FALSE(undone);
}

}  // namespace
}  // namespace vh::control
