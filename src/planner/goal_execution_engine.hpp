#pragma once
// Running a user goal to its end in one call, answering with a Markdown report. A goal about
// cleaning, organizing or clearing the downloads goes to the Downloads clean-up
// (downloads_cleanup.hpp); any other is planned and its steps run in the foreground, stopping
// at the first failure. A plan whose commands a language model wrote is not run: it waits for
// the user's approval (plan_approval.hpp) and the answer is the approval request; the approved
// plan runs through run_plan. A running plan is a registered task ("goal_" and the goal), so it
// can be paused, cancelled and stopped like any other: a stop ends its running command. The
// outcome is counted for self-improvement; only a successful run's report is kept as a
// solution. Plans run here send no events.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "control/task_manager.hpp"
#include "core/result.hpp"
#include "database/db.hpp"
#include "intelligence/language_model.hpp"
#include "platform/command_shell.hpp"
#include "platform/env.hpp"
#include "platform/file_moves.hpp"
#include "planner/plan.hpp"

namespace vh::planner {

// What the engine works with; every member is set (make_goal_engine_services in
// goal_command.hpp gives the program's).
struct GoalEngineServices {
    // The registry the clean-up reports to, and whose pause and cancel it obeys.
    std::shared_ptr<control::TaskManager> tasks;
    // Every move of the clean-up goes through it (never replacing a file).
    std::shared_ptr<platform::FileMoves> files;
    // Plan step and verification commands.
    std::shared_ptr<platform::CommandShell> command_shell;
    // USERPROFILE, HOME and VH_HOME_FALLBACK.
    std::shared_ptr<const platform::Env> env;
    std::shared_ptr<const intelligence::LanguageModelFactory> language_models;
    // Holds a plan for approval and gives the text that asks for it (the planner engine's
    // hold_for_approval with PlanRunner::Goal).
    std::function<std::string(Plan)> hold_for_approval;
};

// Whether the lower-cased goal holds "downloads" and one of "clean", "organize" or "clear",
// anywhere (so "unclean" counts).
bool is_downloads_goal(std::string_view goal);

// Locks the store and, unless its lock is poisoned, counts the outcome under `command_name`
// and, for a success only, saves the report as a solution with `command_name` as its pattern
// (a failed run's report is no way to solve anything); store errors are ignored. A null store
// records nothing.
void record_goal_outcome(const database::SharedDatabase& db, std::string_view command_name,
                         bool success, std::string_view report, std::string_view build_command);

class GoalExecutionEngine {
public:
    explicit GoalExecutionEngine(GoalEngineServices services) : services_(std::move(services)) {}

    // Prints "GoalExecutionEngine: Planning outcome goal: '<goal>'". A Downloads goal gives the
    // clean-up's result. Otherwise the language-model settings are read under the store's lock
    // (poisoned: "poisoned lock: another task failed inside"), the lock is released and the
    // goal is planned: a plan that needs approval is held and the approval request answered
    // (no holder: "This plan needs your approval, which cannot be asked here."); any other runs
    // through run_plan.
    Result<std::string> execute_goal(const std::string& goal,
                                     const database::SharedDatabase& db) const;

    // Runs the plan's steps as the task goal_task_id(goal) (goal_report.hpp), with a pause
    // point before each step and the task's stop token on every command, sets the task's final
    // status, and records the outcome under the goal text with the build command
    // "goal_execution". A failed or stopped step is in the report, not an error.
    std::string run_plan(const Plan& plan, const database::SharedDatabase& db) const;

    // The Downloads clean-up; defined in downloads_cleanup.cpp, where it is described.
    Result<std::string> clean_downloads_workflow(const database::SharedDatabase& db) const;

private:
    GoalEngineServices services_;
};

}  // namespace vh::planner
