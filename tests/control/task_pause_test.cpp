// Jobs waiting on a paused task, from other threads.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "control/task_cancellation.hpp"
#include "control/task_manager.hpp"
#include "support/diag_capture.hpp"
#include "support/fake_command_services.hpp"

namespace vh::control {
namespace {

struct Registry {
    test::ManualSteadyClock clock;
    TaskManager tasks{clock.as_function()};
};

// Blocks until a thread waits on the task's pause flag.
void wait_for_waiter(const TaskManager& tasks, std::string_view id) {
    const auto rx = tasks.get_pause_rx(id);
    ASSERT_TRUE(rx);
    while (rx->waiting() == 0) std::this_thread::yield();
}

TEST(TaskPause, AWaiterWakesOnResumeCancelOrReplacement) {
    struct Case {
        const char* name;
        std::function<void(TaskManager&)> release;
        bool cancelled_after;
    };
    const Case cases[] = {
        {"resume", [](TaskManager& t) { ASSERT_TRUE(t.resume_task("job")); }, false},
        {"cancel", [](TaskManager& t) { t.update_status("job", TaskStatus::Cancelled); }, true},
        {"replace", [](TaskManager& t) { t.register_task("job", "again", Priority::P2, 0); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::DiagCapture capture;
        Registry r;
        r.tasks.register_task("job", "job", Priority::P2, 0);
        ASSERT_TRUE(r.tasks.pause_task("job"));
        const WatchReceiver<bool> old_channel = *r.tasks.get_pause_rx("job");
        std::atomic<bool> returned{false};
        std::thread waiter([&] {
            r.tasks.wait_if_paused("job");
            returned = true;
        });
        wait_for_waiter(r.tasks, "job");
        EXPECT_FALSE(returned.load());
        c.release(r.tasks);
        waiter.join();
        EXPECT_TRUE(returned.load());
        EXPECT_EQ(r.tasks.is_cancelled("job"), c.cancelled_after);
        EXPECT_EQ(old_channel.is_closed(), std::string(c.name) == "replace");
    }
}

TEST(TaskPause, ReturnsAtOnceWhenNothingHoldsItBack) {
    test::DiagCapture capture;
    Registry r;
    r.tasks.register_task("running", "r", Priority::P2, 0);
    r.tasks.register_task("flag_false", "p", Priority::P2, 0);
    r.tasks.update_status("flag_false", TaskStatus::Paused);  // status only; the flag stays false
    // Each returns on this thread; a wait here would hang the test.
    r.tasks.wait_if_paused("running");
    r.tasks.wait_if_paused("flag_false");
    r.tasks.wait_if_paused("ghost");
    EXPECT_TRUE(r.tasks.is_paused("flag_false"));
}

TEST(TaskPause, EveryOperationCompletesWhileAJobWaits) {
    test::DiagCapture capture;
    Registry r;
    r.tasks.register_task("job", "job", Priority::P2, 3);
    ASSERT_TRUE(r.tasks.pause_task("job"));
    std::thread waiter([&] { r.tasks.wait_if_paused("job"); });
    wait_for_waiter(r.tasks, "job");

    r.tasks.register_task("other", "other", Priority::P3, 1);
    r.tasks.update_progress("job", 1, 3);
    r.tasks.register_affected_file("job", "/f");
    r.tasks.register_rollback_action("job", "undo", [] { return Result<void>(ok()); });
    EXPECT_EQ(r.tasks.take_rollback_actions("job").size(), 1U);
    EXPECT_FALSE(r.tasks.is_cancelled("job"));
    EXPECT_EQ(r.tasks.get_active_task_id(), "job");
    EXPECT_EQ(r.tasks.get_task_snapshots().size(), 2U);
    EXPECT_NE(r.tasks.get_running_task_summary(), kIdleSummary);
    EXPECT_FALSE(r.tasks.pause_task("job"));
    r.tasks.pause_all_running();  // "job" is paused already; only "other" changes
    EXPECT_TRUE(r.tasks.is_paused("other"));
    r.tasks.resume_all_paused();  // also lets the waiter go
    waiter.join();
    EXPECT_EQ(r.tasks.get_task_status("job"), TaskStatus::Running);
}

TEST(TaskPause, PausePointWaitsThenPassesOrReportsTheCancellation) {
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancel" : "resume");
        test::DiagCapture capture;
        Registry r;
        r.tasks.register_task("job", "job", Priority::P2, 0);
        ASSERT_TRUE(r.tasks.pause_task("job"));
        Result<void> passed = ok();
        std::thread job([&] { passed = pause_point(r.tasks, "job"); });
        wait_for_waiter(r.tasks, "job");
        if (cancel) {
            EXPECT_TRUE(cancel_and_rollback_task(r.tasks, "job"));
        } else {
            ASSERT_TRUE(r.tasks.resume_task("job"));
        }
        job.join();
        if (cancel) {
            ASSERT_FALSE(passed);
            EXPECT_EQ(passed.error(), "Task was cancelled");
        } else {
            EXPECT_TRUE(passed);
        }
    }
}

}  // namespace
}  // namespace vh::control
