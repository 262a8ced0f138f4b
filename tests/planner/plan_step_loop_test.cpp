// The plan step loop over its own registry, a scripted command shell, the fake clock and a
// store reached through the application's state.

#include "planner/plan_step_loop.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app_state.hpp"
#include "control/task_cancellation.hpp"
#include "control/task_manager.hpp"
#include "database/store_fixture.hpp"
#include "planner/planner_engine.hpp"
#include "planner/rule_plans.hpp"
#include "platform/fake/fake_platform.hpp"
#include "shell/app.hpp"
#include "shell/headless/headless_backend.hpp"
#include "shell/headless/recording_backend.hpp"
#include "support/diag_capture.hpp"
#include "support/temp_dir.hpp"

namespace vh::planner {
namespace {

using control::TaskStatus;
using platform::fake::finished;

// A registry that runs a hook when a job reports progress (between check B and the "Running"
// write-back).
class HookedTasks final : public control::TaskManager {
public:
    std::function<void()> on_progress;
    void update_progress(std::string_view id, std::uint64_t current,
                         std::uint64_t total) override {
        if (on_progress) on_progress();
        TaskManager::update_progress(id, current, total);
    }
};

struct Loop {
    test::DiagCapture capture;
    platform::fake::FakePlatform fakes = platform::fake::make_fake_platform();
    test::TestStore store;
    std::shared_ptr<app_state::AppState> state = std::make_shared<app_state::AppState>();
    std::unique_ptr<shell::App> app;
    std::shared_ptr<HookedTasks> tasks = std::make_shared<HookedTasks>();
    PlannerEngine engine;
    std::vector<std::thread> threads;

    Loop() {
        state->db = std::make_shared<Guarded<database::Database>>(store.open());
        app = shell::Builder(fakes.platform(), shell::headless::recording_backend())
                  .manage(state)
                  .build(*shell::build_context())
                  .value();
        engine.services.tasks = tasks;
        engine.services.command_shell = fakes.command_shell;
        engine.services.clock = fakes.clock;
        engine.services.start = [this](std::function<void()> loop) {
            threads.emplace_back(std::move(loop));
        };
    }
    ~Loop() { join(); }

    void run(Plan plan) { engine.execute_plan(std::move(plan), app->handle()); }
    void join() {
        for (std::thread& t : threads) t.join();
        threads.clear();
    }
    std::vector<shell::headless::EmittedEvent> emits() {
        return shell::headless::recorded_emits(app->handle());
    }
    std::vector<database::TaskExecution> executions() {
        return (*state->db->lock())->get_recent_task_executions(10).value();
    }
    std::string last_out() const { return capture.out_lines().back(); }
};

Step command_step(std::string name, std::optional<std::string> exec,
                  std::optional<std::string> verify) {
    return Step{std::move(name), "d", "Pending", std::move(exec), std::move(verify)};
}

TEST(PlanStepLoop, APlanWithoutStepsCompletes) {
    Loop l;
    l.run(Plan{"nothing", {}});
    l.join();
    const auto emits = l.emits();
    ASSERT_EQ(emits.size(), 1U);
    EXPECT_EQ(dump_compact(emits[0].payload), R"({"goal":"nothing","steps":[]})");
    EXPECT_EQ(l.tasks->get_task_status("plan_nothing"), TaskStatus::Completed);
    EXPECT_EQ(l.last_out(), "PlannerEngine: Finished plan execution.");
}

TEST(PlanStepLoop, ARulePlanRunsItsVerificationsInOrder) {
    Loop l;
    const std::string goal = "check my git setup";
    Plan plan{goal, rule_plan_for(goal)};
    std::vector<std::string> verifies;
    for (const Step& step : plan.steps) {
        verifies.push_back(*step.verify_cmd);
        l.fakes.command_shell->add_rule(*step.verify_cmd, finished(0, "ok\n"));
    }
    l.run(plan);
    l.join();

    EXPECT_EQ(l.fakes.command_shell->texts(), verifies);
    EXPECT_EQ(l.fakes.command_shell->last_limit(), kCommandTimeLimit);
    std::vector<std::string> statuses;
    for (const auto& emitted : l.emits()) {
        std::string row;
        for (const auto& step : emitted.payload["steps"]) row += step["status"].get<std::string>()[0];
        statuses.push_back(row);
    }
    EXPECT_EQ(statuses, (std::vector<std::string>{"PPP", "RPP", "CPP", "CRP", "CCP", "CCR",
                                                  "CCC"}));
    EXPECT_TRUE(l.executions().empty());
    EXPECT_TRUE((*l.state->db->lock())->get_average_performance_metrics()->empty());
    EXPECT_EQ(l.tasks->get_task_status("plan_check_my_git_setup"), TaskStatus::Completed);
    const auto active = l.engine.get_active_plan();
    ASSERT_TRUE(active);
    for (const Step& step : active->steps) EXPECT_EQ(step.status, "Completed");
}

TEST(PlanStepLoop, AFailingCommandFailsThePlanAndIsRecorded) {
    Loop l;
    l.fakes.command_shell->add_rule("bad", finished(1, "", "boom"));
    l.fakes.command_shell->set_hook([&l](std::string_view) {
        l.fakes.clock->advance(std::chrono::microseconds(1234900));
    });
    l.run(Plan{"g", {command_step("one", "bad", "never"), command_step("two", std::nullopt, "x")}});
    l.join();

    EXPECT_EQ(l.fakes.command_shell->texts(), std::vector<std::string>{"bad"});
    const auto active = l.engine.get_active_plan();
    ASSERT_TRUE(active);
    EXPECT_EQ(active->steps[0].status, "Failed");
    EXPECT_EQ(active->steps[1].status, "Pending");
    EXPECT_EQ(l.tasks->get_task_status("plan_g"), TaskStatus::Failed);
    const auto rows = l.executions();
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].task_name, "one");
    EXPECT_EQ(rows[0].command, "bad");
    EXPECT_EQ(rows[0].output, "Exit code 1. Stderr: boom");
    EXPECT_FALSE(rows[0].success);
    EXPECT_EQ(rows[0].error_msg, "Exit code 1. Stderr: boom");
    EXPECT_EQ(rows[0].duration_ms, 1234.0);
    EXPECT_EQ(rows[0].retries, 0);
    const auto metrics = (*l.state->db->lock())->get_average_performance_metrics().value();
    EXPECT_EQ(metrics.at("action_execution"), 1234.0);
    EXPECT_EQ(l.capture.err_lines(),
              std::vector<std::string>{
                  "PlannerEngine: Step 1 execution failed: Exit code 1. Stderr: boom"});
}

TEST(PlanStepLoop, AWriteBackAfterAnotherWriterLeavesTheLoopsWholePlanInTheCell) {
    const std::vector<std::function<void(GoalManager&)>> changes = {
        [](GoalManager& goals) {
            goals.set_goal(Plan{"other", {command_step("x", "y", std::nullopt)}});
        },
        [](GoalManager& goals) { ASSERT_TRUE(goals.update_step_status(2, "Elsewhere")); },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        Loop l;
        l.fakes.command_shell->add_rule("bad", finished(1));
        l.fakes.command_shell->set_hook(
            [&l, &change = changes[i]](std::string_view) { change(l.engine.goal_manager); });
        Plan plan{"g", {command_step("1", "bad", std::nullopt), command_step("2", "b", std::nullopt),
                        command_step("3", "c", std::nullopt)}};
        l.run(plan);
        l.join();
        plan.steps[0].status = "Failed";
        EXPECT_EQ(l.engine.get_active_plan(), plan) << "change " << i;
    }
}

TEST(PlanStepLoop, AnEmptyCommandStillRuns) {
    Loop l;
    l.fakes.command_shell->add_rule("", finished(0));
    l.run(Plan{"g", {command_step("one", "", "")}});
    l.join();
    EXPECT_EQ(l.fakes.command_shell->texts(), std::vector<std::string>{""});
    EXPECT_EQ(l.tasks->get_task_status("plan_g"), TaskStatus::Completed);
    EXPECT_EQ(l.executions().size(), 1U);
}

TEST(PlanStepLoop, APauseDuringAStepWaitsAtTheNextStep) {
    Loop l;
    l.fakes.command_shell->add_rule("one", finished(0));
    l.fakes.command_shell->add_rule("two", finished(0));
    l.fakes.command_shell->set_hook([&l](std::string_view text) {
        if (text == "one") {
            EXPECT_TRUE(l.tasks->pause_task("plan_g"));
        }
    });
    l.run(Plan{"g", {command_step("1", "one", std::nullopt), command_step("2", "two", std::nullopt)}});
    const auto rx = l.tasks->get_pause_rx("plan_g");
    while (rx->waiting() == 0) std::this_thread::yield();
    EXPECT_EQ(l.engine.get_active_plan()->steps[0].status, "Completed");
    EXPECT_EQ(l.fakes.command_shell->texts(), std::vector<std::string>{"one"});
    ASSERT_TRUE(l.tasks->resume_task("plan_g"));
    l.join();
    EXPECT_EQ(l.tasks->get_task_status("plan_g"), TaskStatus::Completed);
    EXPECT_EQ(l.fakes.command_shell->texts(), (std::vector<std::string>{"one", "two"}));
}

TEST(PlanStepLoop, ACancelDuringAStepStopsAfterIt) {
    Loop l;
    l.fakes.command_shell->add_rule("one", finished(0, "fine"));
    l.fakes.command_shell->set_hook([&l](std::string_view) { l.engine.cancel_plan(); });
    l.run(Plan{"g", {command_step("1", "one", "check"), command_step("2", "two", std::nullopt)}});
    l.join();
    const auto out = l.capture.out_lines();
    EXPECT_NE(std::find(out.begin(), out.end(),
                        "PlannerEngine: Plan execution cancelled during step execution."),
              out.end());
    EXPECT_EQ(l.tasks->get_task_status("plan_g"), TaskStatus::Cancelled);
    EXPECT_EQ(l.engine.get_active_plan(), std::nullopt);
    // The step under way shows that it was stopped, not "Running" for good.
    EXPECT_EQ(l.emits().back().payload["steps"][0]["status"], "Stopped");
    EXPECT_EQ(l.executions().size(), 1U);
    EXPECT_EQ(l.fakes.command_shell->texts(), std::vector<std::string>{"one"});
}

TEST(PlanStepLoop, ACancelBeforeTheRunningWriteBackKeepsTheCellEmptyAndRunsNothing) {
    Loop l;
    l.tasks->on_progress = [&l] { l.engine.cancel_plan(); };
    l.run(Plan{"g", {command_step("1", "one", std::nullopt)}});
    l.join();
    EXPECT_EQ(l.engine.get_active_plan(), std::nullopt);
    EXPECT_TRUE(l.fakes.command_shell->texts().empty());
    EXPECT_EQ(l.tasks->get_task_status("plan_g"), TaskStatus::Cancelled);
}

TEST(PlanStepLoop, APoisonedCellCancelsThePlan) {
    Loop l;
    l.engine.goal_manager.active_goal()->poison_for_test();
    l.run(Plan{"g", {command_step("1", "one", std::nullopt)}});
    l.join();
    const auto out = l.capture.out_lines();
    EXPECT_NE(std::find(out.begin(), out.end(), "PlannerEngine: Plan execution cancelled."),
              out.end());
    EXPECT_EQ(l.tasks->get_task_status("plan_g"), TaskStatus::Cancelled);
    EXPECT_TRUE(l.fakes.command_shell->texts().empty());
}

TEST(PlanStepLoop, CancellingTheTaskEndsTheRunningCommandAndNoLaterStepRuns) {
    Loop l;
    // The command "runs" until the task is cancelled from elsewhere; the shell then answers
    // that it was stopped, as the real one does once the process group is ended.
    l.fakes.command_shell->set_hook([&l](std::string_view text) {
        if (text == "sleep 600") l.tasks->update_status("plan_g", TaskStatus::Cancelled);
    });
    l.run(Plan{"g", {command_step("1", "sleep 600", "check"),
                     command_step("2", "touch later", std::nullopt)}});
    l.join();
    EXPECT_EQ(l.fakes.command_shell->texts(), std::vector<std::string>{"sleep 600"});
    EXPECT_EQ(l.tasks->get_task_status("plan_g"), TaskStatus::Cancelled);
    EXPECT_EQ(l.emits().back().payload["steps"][0]["status"], "Stopped");
    EXPECT_EQ(l.emits().back().payload["steps"][1]["status"], "Pending");
    EXPECT_EQ(l.capture.err_lines(),
              std::vector<std::string>{"PlannerEngine: Step 1 execution failed: Command stopped"});
    EXPECT_TRUE(l.tasks->take_lasting_changes("plan_g").empty());
}

TEST(PlanStepLoop, StepsWithNothingToRunAreNotRunAndFinishedCommandsAreNoted) {
    Loop l;
    test::TempDir dir;
    const auto from = dir.write("report.txt", "the report");
    const auto folder = dir.path() / "archive";
    std::filesystem::create_directory(folder);
    l.engine.services.files = l.fakes.files;
    const std::string move = "mv " + from.string() + " " + folder.string();
    l.fakes.command_shell->add_rule("make", finished(0));
    l.fakes.command_shell->add_rule(move, finished(0));
    // The scripted shell runs nothing, so the hook makes the move the command stands for.
    l.fakes.command_shell->set_hook([&](std::string_view text) {
        if (text == move) std::filesystem::rename(from, folder / "report.txt");
    });
    l.run(Plan{"g", {command_step("Think", std::nullopt, std::nullopt),
                     command_step("Build", "make", std::nullopt),
                     command_step("Archive", move, std::nullopt),
                     command_step("Ponder", std::nullopt, "")}});
    l.join();

    const auto last = l.emits().back().payload["steps"];
    EXPECT_EQ(last[0]["status"], "Not run");
    EXPECT_EQ(last[1]["status"], "Completed");
    EXPECT_EQ(last[2]["status"], "Completed");
    EXPECT_EQ(last[3]["status"], "Not run");  // an empty check runs nothing either
    // The build stays done; the move is undone by moving the file back.
    EXPECT_EQ(l.tasks->take_lasting_changes("plan_g"), std::vector<std::string>{"Build"});
    const control::RollbackReport undone = control::rollback_task_report(*l.tasks, "plan_g");
    EXPECT_EQ(undone.undone, 1U);
    EXPECT_TRUE(undone.failures.empty());
    EXPECT_EQ(test::read_file(from), "the report");
    EXPECT_FALSE(std::filesystem::exists(folder / "report.txt"));
}

TEST(PlanStepLoop, TheTaskIdReplacesSpacesOnly) {
    EXPECT_EQ(plan_task_id("clean my downloads"), "plan_clean_my_downloads");
    EXPECT_EQ(plan_task_id("A\tb  C!"), "plan_A\tb__C!");
}

}  // namespace
}  // namespace vh::planner
