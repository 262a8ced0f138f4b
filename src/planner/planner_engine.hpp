#pragma once
// The planner engine the application state holds: the one route to the active goal, and the
// way a plan is made and started.

#include <optional>
#include <string>

#include "database/db.hpp"
#include "planner/goal_manager.hpp"
#include "planner/plan.hpp"
#include "planner/plan_approval.hpp"
#include "planner/plan_services.hpp"
#include "shell/app_handle.hpp"

namespace vh::intelligence {
class LanguageModelFactory;
}

namespace vh::planner {

struct PlannerEngine {
    // Starts with no active plan.
    GoalManager goal_manager;
    // What plans run on; by default TASK_MANAGER(), no command shell (every command then fails
    // to start), the steady clock and a thread of their own.
    PlanServices services = default_plan_services();
    // The models that plan; null plans by the rule table only.
    std::shared_ptr<const intelligence::LanguageModelFactory> language_models;
    // The plan that waits for the user's yes, if any.
    PlanApprovals approvals;

    std::optional<Plan> get_active_plan() const { return goal_manager.get_active_goal(); }

    // TaskPlanner::plan_goal with the language models (the caller holds the store's lock).
    PlannedGoal generate_plan(const std::string& goal, database::Database& db) const;

    // Holds the plan for approval (a Waiting task under the id its run will use), tells the
    // pages ("planner-update" with the approval state "waiting"), and gives the text that asks
    // the user. A plan that waited before is dropped.
    std::string hold_for_approval(Plan plan, PlanRunner runner, const shell::AppHandle& app);

    // Makes a copy of the plan the active goal, registers its task ("plan_" and the goal with
    // spaces as "_", priority P2, one step per plan step) and starts the step loop through
    // services.start; returns at once.
    void execute_plan(Plan plan, shell::AppHandle app);
    void cancel_plan() { goal_manager.cancel_goal(); }
};

}  // namespace vh::planner
