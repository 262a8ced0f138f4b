#include "planner/planner_engine.hpp"

#include <utility>

#include "diag/diag.hpp"
#include "intelligence/language_model.hpp"
#include "planner/plan_step_loop.hpp"
#include "planner/task_planner.hpp"
#include "rt/threads.hpp"

namespace vh::planner {
namespace {

// Plans by the rule table: there is no model to ask.
class NoModels final : public intelligence::LanguageModelFactory {
public:
    std::unique_ptr<intelligence::LanguageModel> create(
        const intelligence::GroqSettings&) const override {
        return nullptr;
    }
};

}  // namespace

PlanServices default_plan_services() {
    PlanServices services;
    // The process-wide registry lives for the whole process; the handle does not own it.
    services.tasks =
        std::shared_ptr<control::TaskManager>(std::shared_ptr<void>(), &control::TASK_MANAGER());
    services.start = [](std::function<void()> loop) {
        if (auto started = rt::start_thread("vh-plan", std::move(loop)); !started) {
            diag::err("PlannerEngine: Could not start the plan: " + started.error());
        }
    };
    return services;
}

PlannedGoal PlannerEngine::generate_plan(const std::string& goal, database::Database& db) const {
    if (language_models) return task_planner::TaskPlanner::plan_goal(db, goal, *language_models);
    return task_planner::TaskPlanner::plan_goal_with({}, goal, NoModels());
}

std::string PlannerEngine::hold_for_approval(Plan plan, PlanRunner runner,
                                           const shell::AppHandle& app) {
    std::string request = approval_request(plan);
    app.emit("planner-update", approval_payload(plan, "waiting"));
    const std::string task_id =
        runner == PlanRunner::Goal ? goal_task_id(plan.goal) : plan_task_id(plan.goal);
    if (const auto replaced = approvals.hold(*services.tasks, std::move(plan), runner, task_id)) {
        request = "The earlier plan '" + *replaced + "' was dropped unrun. " + request;
    }
    return request;
}

void PlannerEngine::execute_plan(Plan plan, shell::AppHandle app) {
    goal_manager.set_goal(plan);
    const std::string task_id = plan_task_id(plan.goal);
    services.tasks->register_task(task_id, plan.goal, control::Priority::P2, plan.steps.size());
    PlanRun run{std::move(plan), std::move(app), goal_manager.active_goal(), task_id, services};
    services.start([run = std::move(run)]() mutable { run_plan_steps(std::move(run)); });
}

}  // namespace vh::planner
