#pragma once
// The planner engine the application state holds: the one route to the active goal.

#include <optional>

#include "planner/goal_manager.hpp"
#include "planner/plan.hpp"
#include "shell/app_handle.hpp"

namespace vh::planner {

struct PlannerEngine {
    // Starts with no active plan.
    GoalManager goal_manager;

    std::optional<Plan> get_active_plan() const { return goal_manager.get_active_goal(); }

    // Makes a copy of the plan the active goal, then starts a task that shows the plan to the
    // pages ("planner-update") and returns at once. The steps themselves do not run yet: the
    // task prints on diag::err that the plan stays pending.
    void execute_plan(Plan plan, shell::AppHandle app);
    void cancel_plan() { goal_manager.cancel_goal(); }
};

}  // namespace vh::planner
