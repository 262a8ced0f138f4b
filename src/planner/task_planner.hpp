#pragma once
// Turning a goal into a plan. With a language-model key the model is asked for a short JSON
// checklist; without one, or when the request fails or its reply cannot be read, a fixed plan
// chosen by keywords in the goal (rule_plans.hpp). Never fails; the plan's goal is the text
// given, unchanged, and the result says whether the model wrote it.

#include <string>

#include "database/db.hpp"
#include "intelligence/language_model.hpp"
#include "planner/plan.hpp"
#include "planner/plan_approval.hpp"

namespace vh::planner::task_planner {

struct TaskPlanner {
    // Reads the language-model settings from the store (the caller holds its lock for this
    // read only), then plan_goal_with.
    static PlannedGoal plan_goal(database::Database& db, const std::string& goal,
                          const intelligence::LanguageModelFactory& models);

    // Prints "TaskPlanner: Creating plan for goal: '<goal>'". With a key, sends the planning
    // prompt to the model from `models`: a failed query prints "TaskPlanner: Groq planning
    // query failed: <error quoted>" on the error stream; an unreadable reply prints
    // "TaskPlanner: Failed to deserialize Groq response JSON: <reader text>. Response:
    // <cleaned reply>" there; a readable one prints "TaskPlanner: Successfully generated
    // dynamic plan containing <n> steps." and gives its steps as written. Otherwise prints
    // "TaskPlanner: Falling back to rule-based planning." and gives the rule plan. Needs no
    // store, so callers release theirs before the request.
    static PlannedGoal plan_goal_with(const intelligence::GroqSettings& settings,
                               const std::string& goal,
                               const intelligence::LanguageModelFactory& models);
};

}  // namespace vh::planner::task_planner
