// Plans that wait for the user's yes: which need it, what the user is shown, and how a waiting
// plan is taken, dropped or expires.

#include "planner/plan_approval.hpp"

#include <gtest/gtest.h>

#include "planner/step_effects.hpp"
#include "support/diag_capture.hpp"
#include "support/fake_command_services.hpp"

namespace vh::planner {
namespace {

Step step(std::string name, std::optional<std::string> exec, std::optional<std::string> verify) {
    return Step{std::move(name), "d", "Pending", std::move(exec), std::move(verify)};
}

TEST(PlanApproval, OnlyAModelsPlanWithACommandWaits) {
    const Plan with_command{"g", {step("a", "touch x", std::nullopt)}};
    const Plan with_check{"g", {step("a", std::nullopt, "git --version")}};
    const Plan without{"g", {step("a", std::nullopt, std::nullopt), step("b", "", "")}};
    EXPECT_TRUE(needs_approval({with_command, true}));
    EXPECT_TRUE(needs_approval({with_check, true}));
    EXPECT_FALSE(needs_approval({without, true}));
    EXPECT_FALSE(needs_approval({with_command, false}));  // the program's own rule plan
}

TEST(PlanApproval, TheRequestListsEveryCommandAsItWillRunAndWarnsOfDeletes) {
    const Plan plan{"tidy up",
                    {step("Make marker", "sh -c 'touch /tmp/m'", "test -e /tmp/m"),
                     step("Think", std::nullopt, std::nullopt),
                     step("Clear", "rm -rf build", std::nullopt)}};
    EXPECT_EQ(approval_request(plan),
              "The plan 'tidy up' would run these commands:\n"
              "1. Make marker: sh -c 'touch /tmp/m'\n"
              "   check: test -e /tmp/m\n"
              "2. Think: (no command)\n"
              "3. Clear: rm -rf build\n"
              "Step 3 deletes files; that cannot be undone.\n"
              "Say \"run the plan\" to run these commands, or \"cancel\".");
    const OrderedJson payload = approval_payload(plan, "waiting");
    EXPECT_EQ(payload["goal"], "tidy up");
    EXPECT_EQ(payload["approval"]["state"], "waiting");
    EXPECT_EQ(payload["approval"]["commands"],
              OrderedJson::array({"sh -c 'touch /tmp/m'", "test -e /tmp/m", "rm -rf build"}));
    EXPECT_EQ(payload["approval"]["warnings"],
              OrderedJson::array({"Step 3 deletes files; that cannot be undone."}));
}

TEST(PlanApproval, AWaitingPlanIsTakenOnceDroppedOrExpires) {
    test::DiagCapture capture;
    test::ManualSteadyClock clock;
    control::TaskManager tasks(clock.as_function());
    PlanApprovals approvals(clock.as_function());
    const Plan first{"first", {step("a", "x", std::nullopt)}};
    const Plan second{"second", {step("a", "y", std::nullopt)}};

    EXPECT_FALSE(approvals.take(tasks).plan);
    EXPECT_EQ(approvals.hold(tasks, first, PlanRunner::Background, "plan_first"), std::nullopt);
    EXPECT_EQ(tasks.get_task_status("plan_first"), control::TaskStatus::Waiting);
    EXPECT_EQ(tasks.get_active_task_id(), std::nullopt);  // waiting is not running
    // A newer plan replaces the waiting one, which is dropped unrun.
    EXPECT_EQ(approvals.hold(tasks, second, PlanRunner::Goal, "goal_second"), "first");
    EXPECT_EQ(tasks.get_task_status("plan_first"), control::TaskStatus::Cancelled);

    TakenPlan taken = approvals.take(tasks);
    ASSERT_TRUE(taken.plan);
    EXPECT_EQ(taken.plan->plan, second);
    EXPECT_EQ(taken.plan->runner, PlanRunner::Goal);
    EXPECT_FALSE(approvals.take(tasks).plan);  // approval is for that plan, once

    (void)approvals.hold(tasks, first, PlanRunner::Background, "plan_first");
    ASSERT_TRUE(approvals.drop(tasks));
    EXPECT_FALSE(approvals.waiting());
    EXPECT_EQ(tasks.get_task_status("plan_first"), control::TaskStatus::Cancelled);

    (void)approvals.hold(tasks, first, PlanRunner::Background, "plan_first");
    clock.advance(kApprovalLifetime - std::chrono::seconds(1));
    EXPECT_TRUE(approvals.waiting());
    clock.advance(std::chrono::seconds(1));
    EXPECT_FALSE(approvals.waiting());
    taken = approvals.take(tasks);
    EXPECT_FALSE(taken.plan);
    ASSERT_TRUE(taken.expired);
    EXPECT_EQ(taken.expired->plan, first);
    EXPECT_EQ(tasks.get_task_status("plan_first"), control::TaskStatus::Cancelled);
}

TEST(StepEffects, MovesAndDeletesAreToldApart) {
    struct Case {
        const char* command;
        std::optional<std::pair<const char*, const char*>> move;
        bool deletes;
    };
    const Case cases[] = {
        {"mv a.txt b.txt", std::pair{"a.txt", "b.txt"}, false},
        {"/bin/mv 'my file' done/", std::pair{"my file", "done/"}, false},
        {"mv -f a b", std::nullopt, false},
        {"mv a b c", std::nullopt, false},
        {"cp a b", std::nullopt, false},
        {"rm -rf build", std::nullopt, true},
        {"sh -c 'cd x && rm y'", std::nullopt, true},
        {"find . -name '*.o' -delete", std::nullopt, true},
        {"Remove-Item x", std::nullopt, true},
        {"git status", std::nullopt, false},
        {"echo 'firmware'", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const auto move = step_move(c.command);
        ASSERT_EQ(move.has_value(), c.move.has_value());
        if (move) {
            EXPECT_EQ(move->from, c.move->first);
            EXPECT_EQ(move->to, c.move->second);
        }
        EXPECT_EQ(step_deletes(c.command), c.deletes);
    }
    EXPECT_EQ(moved_destination({"a/x.txt", "done"}, true), std::filesystem::path("done/x.txt"));
    EXPECT_EQ(moved_destination({"a/x.txt", "y.txt"}, false), std::filesystem::path("y.txt"));
}

}  // namespace
}  // namespace vh::planner
