#include "planner/goal_execution_engine.hpp"

#include <array>

#include "core/guarded.hpp"
#include "diag/diag.hpp"
#include "intelligence/solution_database.hpp"
#include "planner/goal_report.hpp"
#include "planner/task_executor.hpp"
#include "planner/task_planner.hpp"
#include "planner/verification_engine.hpp"
#include "text/phrases.hpp"
#include "text/unicode.hpp"

namespace vh::planner {
namespace {

constexpr std::array<std::string_view, 3> kCleanUpVerbs = {"clean", "organize", "clear"};

}  // namespace

bool is_downloads_goal(std::string_view goal) {
    const std::string lowered = text::to_lower(goal);
    return lowered.find("downloads") != std::string::npos &&
           text::contains_any(lowered, kCleanUpVerbs);
}

void record_goal_outcome(const database::SharedDatabase& db, std::string_view command_name,
                         bool success, std::string_view report, std::string_view build_command) {
    if (!db) return;
    auto locked = db->lock();
    if (!locked) return;
    (void)(*locked)->log_self_improvement_outcome(command_name, success);
    (void)intelligence::solution_database::save_solution(**locked, command_name, report,
                                                         build_command);
}

Result<std::string> GoalExecutionEngine::execute_goal(const std::string& goal,
                                                      const database::SharedDatabase& db) const {
    diag::out("GoalExecutionEngine: Planning outcome goal: '" + goal + "'");
    if (is_downloads_goal(goal)) return clean_downloads_workflow(db);

    // The store is held for reading the settings only, never while the model plans.
    intelligence::GroqSettings settings;
    {
        if (!db) return err(kPoisonedLockText);
        auto locked = db->lock();
        if (!locked) return err(locked.error());
        settings = intelligence::read_groq_settings(**locked);
    }
    const Plan plan =
        task_planner::TaskPlanner::plan_goal_with(settings, goal, *services_.language_models);

    const TaskExecutor executor{services_.command_shell};
    const VerificationEngine verifier{services_.command_shell};
    GoalReport report = run_goal_steps(
        plan, [&executor](std::string_view command) { return executor.execute_cmd(command); },
        [&verifier](const std::optional<std::string>& command) {
            return verifier.verify_step(command);
        });
    record_goal_outcome(db, goal, report.success, report.text, "goal_execution");
    return std::move(report.text);
}

}  // namespace vh::planner
