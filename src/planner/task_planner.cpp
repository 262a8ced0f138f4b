#include "planner/task_planner.hpp"

#include <optional>
#include <vector>

#include "diag/diag.hpp"
#include "planner/planning_reply.hpp"
#include "planner/rule_plans.hpp"
#include "text/debug_quote.hpp"

namespace vh::planner::task_planner {
namespace {

// The model's steps, or none after reporting why they cannot be used.
std::optional<std::vector<Step>> ask_the_model(const intelligence::GroqSettings& settings,
                                               const std::string& goal,
                                               const intelligence::LanguageModelFactory& models) {
    const auto reply = models.create(settings)->query(planning_prompt(goal));
    if (!reply) {
        diag::err("TaskPlanner: Groq planning query failed: " + text::debug_quote(reply.error()));
        return std::nullopt;
    }
    const std::string cleaned = clean_planning_reply(*reply);
    auto steps = read_planned_steps(cleaned);
    if (!steps) {
        diag::err("TaskPlanner: Failed to deserialize Groq response JSON: " + steps.error() +
                  ". Response: " + cleaned);
        return std::nullopt;
    }
    diag::out("TaskPlanner: Successfully generated dynamic plan containing " +
              std::to_string(steps->size()) + " steps.");
    return std::move(*steps);
}

}  // namespace

PlannedGoal TaskPlanner::plan_goal(database::Database& db, const std::string& goal,
                            const intelligence::LanguageModelFactory& models) {
    return plan_goal_with(intelligence::read_groq_settings(db), goal, models);
}

PlannedGoal TaskPlanner::plan_goal_with(const intelligence::GroqSettings& settings,
                                 const std::string& goal,
                                 const intelligence::LanguageModelFactory& models) {
    diag::out("TaskPlanner: Creating plan for goal: '" + goal + "'");
    if (settings.api_key && !settings.api_key->empty()) {
        if (auto steps = ask_the_model(settings, goal, models)) {
            return PlannedGoal{Plan{goal, std::move(*steps)}, true};
        }
    }
    diag::out("TaskPlanner: Falling back to rule-based planning.");
    return PlannedGoal{Plan{goal, rule_plan_for(goal)}, false};
}

}  // namespace vh::planner::task_planner
