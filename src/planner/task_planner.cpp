#include "planner/task_planner.hpp"

#include "diag/diag.hpp"

namespace vh::planner::task_planner {
namespace {

Step pending_step(std::string name, std::string description) {
    return Step{std::move(name), std::move(description), "Pending", std::nullopt, std::nullopt};
}

}  // namespace

Plan TaskPlanner::plan_goal(database::Database& db, const std::string& goal) {
    return plan_goal_with(intelligence::read_groq_settings(db), goal);
}

Plan TaskPlanner::plan_goal_with(const intelligence::GroqSettings& /*settings*/,
                                 const std::string& goal) {
    diag::out("TaskPlanner: Creating plan for goal: '" + goal + "'");
    diag::out("TaskPlanner: Falling back to rule-based planning.");
    return Plan{
        goal,
        {pending_step("Analyze Prerequisites", "Check system requirements and dependencies"),
         pending_step("Execute Goal Command", "Run the target action"),
         pending_step("Verify Outcome", "Perform validation tests")}};
}

}  // namespace vh::planner::task_planner
