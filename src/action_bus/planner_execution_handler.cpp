#include "action_bus/planner_execution_handler.hpp"

#include <utility>

#include "action_bus/dispatch.hpp"

namespace vh::action_bus {
namespace {

HandlerResult fail(std::string text) {
    return HandlerResult::ready(ActionResponse::failed(std::move(text)));
}

}  // namespace

PlannerExecutionHandler::PlannerExecutionHandler(std::shared_ptr<planner::PlannerEngine> planner,
                                                 database::SharedDatabase db,
                                                 AutonomyServices autonomy)
    : planner_(std::move(planner)), db_(std::move(db)), autonomy_(std::move(autonomy)) {}

HandlerResult PlannerExecutionHandler::execute(const ActionRequest& request,
                                               shell::AppHandle& app) {
    if (request.action_id != "execute_plan") {
        return fail("Unsupported planner action: " + request.action_id);
    }
    const auto goal = request.args.find("goal");
    if (goal == request.args.end() || goal->second.empty()) return fail("Missing goal argument");

    intelligence::GroqSettings settings;
    {
        auto db = db_->lock();
        if (!db) return fail("Failed to lock database");
        settings = intelligence::read_groq_settings(**db);
    }
    planner::PlannedGoal planned = autonomy_.plan_goal(settings, goal->second);
    if (current_stop_token().stop_requested()) return fail(kCancelledText);
    if (planner::needs_approval(planned)) {
        return HandlerResult::ready(ActionResponse::succeeded(planner_->hold_for_approval(
            std::move(planned.plan), planner::PlanRunner::Background, app)));
    }
    const bool runs_anything = planner::has_any_command(planned.plan);
    autonomy_.execute_plan(*planner_, std::move(planned.plan), app);
    if (!runs_anything) {
        return HandlerResult::ready(ActionResponse::succeeded(
            "I have no commands to run for '" + goal->second + "'; its steps were not run."));
    }
    return HandlerResult::ready(
        ActionResponse::succeeded("Started executing plan for goal: " + goal->second));
}

}  // namespace vh::action_bus
