#include "planner/goal_execution_engine.hpp"

#include <algorithm>
#include <array>

#include "control/task_cancellation.hpp"
#include "core/guarded.hpp"
#include "diag/diag.hpp"
#include "intelligence/solution_database.hpp"
#include "planner/goal_report.hpp"
#include "planner/plan_approval.hpp"
#include "planner/plan_step_loop.hpp"
#include "planner/step_effects.hpp"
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
    if (!success) return;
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
    PlannedGoal planned =
        task_planner::TaskPlanner::plan_goal_with(settings, goal, *services_.language_models);
    if (needs_approval(planned)) {
        if (!services_.hold_for_approval) {
            return err(std::string("This plan needs your approval, which cannot be asked here."));
        }
        return services_.hold_for_approval(std::move(planned.plan));
    }
    return run_plan(planned.plan, db);
}

std::string GoalExecutionEngine::run_plan(const Plan& plan,
                                          const database::SharedDatabase& db) const {
    control::TaskManager& tasks = *services_.tasks;
    const std::string task_id = goal_task_id(plan.goal);
    tasks.register_task(task_id, plan.goal, control::Priority::P2, plan.steps.size());
    const std::stop_token stop = tasks.get_stop_token(task_id);
    const TaskExecutor executor{services_.command_shell, kCommandTimeLimit, stop};
    const VerificationEngine verifier{services_.command_shell, kCommandTimeLimit, stop};
    std::size_t reached = 0;
    GoalReport report = run_goal_steps(
        plan,
        [&](const Step& step) {
            const StepRecord record(*step.exec_cmd);
            Result<std::string> ran = executor.execute_cmd(*step.exec_cmd);
            if (ran) record.finished(tasks, services_.files, task_id, step.name);
            return ran;
        },
        [&verifier](const std::optional<std::string>& command) {
            return verifier.verify_step(command);
        },
        [&] {
            reached = std::min(reached + 1, plan.steps.size());
            tasks.update_progress(task_id, reached, plan.steps.size());
            return static_cast<bool>(control::pause_point(tasks, task_id));
        });
    const bool stopped = report.outcome == GoalOutcome::Stopped;
    if (!stopped) {
        tasks.update_status(task_id, report.outcome == GoalOutcome::Failed
                                         ? control::TaskStatus::Failed
                                         : control::TaskStatus::Completed);
    }
    record_goal_outcome(db, plan.goal, report.success, report.text, "goal_execution");
    return std::move(report.text);
}

}  // namespace vh::planner
