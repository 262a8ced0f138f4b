#pragma once
// The planner engine the application state holds: the one route to the active goal.

#include <optional>

#include "planner/goal_manager.hpp"
#include "planner/plan.hpp"

namespace vh::planner {

struct PlannerEngine {
    // Starts with no active plan.
    GoalManager goal_manager;

    std::optional<Plan> get_active_plan() const { return goal_manager.get_active_goal(); }
    void cancel_plan() { goal_manager.cancel_goal(); }
};

}  // namespace vh::planner
