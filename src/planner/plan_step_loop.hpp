#pragma once
// The plan step loop: runs a plan's steps one after the other on the calling thread, reporting
// to the task registry, to the pages ("planner-update") and to the active-goal cell.
//
// Before and after each phase a check looks at the cell and the task: an emptied (or poisoned)
// cell or a cancelled task stops the plan, which ends Cancelled, its running step "Stopped".
// Cancelling the task also ends the command under way (its stop token). Between steps the loop
// waits while the task is paused. Each step goes "Running", runs its exec_cmd (absent: nothing
// to run), is confirmed by its verify_cmd, and ends "Completed" or "Failed"; the first failure
// ends the plan Failed. A step that runs nothing (`runs_nothing`) ends "Not run": nothing was
// done for it. A completed step's command is registered with the task as what a stop leaves
// done, unless it was a plain move, which registers an undo (moving the file back) instead. A
// step's command run is recorded in the store (an execution row and an "action_execution"
// latency sample) when the application has a state. Every write-back of the
// plan into the cell takes the cell's lock and never refills an emptied cell; the one after
// "Running" also re-checks the cancellation, so a cancel landing just before it keeps the step
// from running.

#include <string>

#include "planner/goal_manager.hpp"
#include "planner/plan.hpp"
#include "planner/plan_services.hpp"
#include "shell/app_handle.hpp"

namespace vh::planner {

struct PlanRun {
    Plan plan;
    shell::AppHandle app;
    GoalCell cell;
    std::string task_id;
    PlanServices services;
};

// Runs to the end and sets the task's final status; prints "PlannerEngine: Finished plan
// execution." last.
void run_plan_steps(PlanRun run);

// "plan_" and the goal with every space replaced by "_".
std::string plan_task_id(const std::string& goal);
// The same with "goal_": a plan the goal command runs in the foreground.
std::string goal_task_id(const std::string& goal);

}  // namespace vh::planner
