#pragma once
// Turning a goal into a plan. For now every goal gets the generic three-step plan; planning with
// the language model and the keyword rule plans replace plan_goal_with's body in place.

#include <string>

#include "database/db.hpp"
#include "intelligence/language_model.hpp"
#include "planner/plan.hpp"

namespace vh::planner::task_planner {

struct TaskPlanner {
    // Reads the language-model settings from the store (the caller holds its lock), then
    // plan_goal_with. Never fails.
    static Plan plan_goal(database::Database& db, const std::string& goal);

    // Prints "TaskPlanner: Creating plan for goal: '<goal>'" and "TaskPlanner: Falling back to
    // rule-based planning.", then gives the goal unchanged with the generic plan: "Analyze
    // Prerequisites", "Execute Goal Command", "Verify Outcome", all "Pending", no commands.
    // Needs no store, so callers may release theirs before planning.
    static Plan plan_goal_with(const intelligence::GroqSettings& settings,
                               const std::string& goal);
};

}  // namespace vh::planner::task_planner
