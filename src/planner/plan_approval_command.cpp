#include "planner/plan_approval_command.hpp"

#include <utility>

#include "app_state.hpp"
#include "consciousness/presence.hpp"
#include "diag/diag.hpp"
#include "ipc/assistant_events.hpp"
#include "planner/goal_command.hpp"
#include "planner/plan_approval.hpp"

namespace vh::planner {
namespace {

std::string run_approved(WaitingPlan waiting, const shell::AppHandle& app,
                         app_state::AppState& state) {
    diag::out("PlanApprovals: Plan for goal '" + waiting.plan.goal + "' approved.");
    app.emit("planner-update", approval_payload(waiting.plan, "approved"));
    const std::string goal = waiting.plan.goal;
    if (waiting.runner == PlanRunner::Background) {
        state.planner->execute_plan(std::move(waiting.plan), app);
        return "Running the plan '" + goal + "'.";
    }
    consciousness::set_presence_state(app, state, consciousness::PresenceState::Working);
    std::string report = GoalExecutionEngine(make_goal_engine_services(app, state))
                             .run_plan(waiting.plan, state.db);
    consciousness::set_presence_state(app, state, consciousness::PresenceState::Monitoring);
    return report;
}

}  // namespace

std::string approve_waiting_plan(const shell::AppHandle& app, app_state::AppState& state) {
    if (!state.planner || !state.services) return std::string(kNothingToApprove);
    TakenPlan taken = state.planner->approvals.take(*state.services->task_manager);
    if (taken.expired) {
        app.emit("planner-update", approval_payload(taken.expired->plan, "expired"));
        return "The plan '" + taken.expired->plan.goal +
               "' waited more than 10 minutes and expired; nothing was run.";
    }
    if (!taken.plan) return std::string(kNothingToApprove);
    return run_approved(std::move(*taken.plan), app, state);
}

std::optional<std::string> cancel_waiting_plan(const shell::AppHandle& app,
                                               app_state::AppState& state) {
    if (!state.planner || !state.services) return std::nullopt;
    auto dropped = state.planner->approvals.drop(*state.services->task_manager);
    if (!dropped) return std::nullopt;
    diag::out("PlanApprovals: Plan for goal '" + dropped->plan.goal + "' cancelled unrun.");
    app.emit("planner-update", approval_payload(dropped->plan, "cancelled"));
    return "Cancelled the plan '" + dropped->plan.goal + "'; none of its commands ran.";
}

Result<OrderedJson> approve_plan_command(const ipc::CommandCall& call) {
    std::string reply = approve_waiting_plan(call.app(), call.state());
    if (reply == kNothingToApprove) return err(std::move(reply));
    ipc::emit_assistant_dialogue(call.app(), reply);
    return OrderedJson(std::move(reply));
}

}  // namespace vh::planner
