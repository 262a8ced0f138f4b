#include "planner/goal_command.hpp"

#include "app_state.hpp"
#include "consciousness/presence.hpp"
#include "text/unicode.hpp"

namespace vh::planner {

GoalEngineServices make_goal_engine_services(const shell::AppHandle& app,
                                             const app_state::AppState& state) {
    const platform::Platform& platform = app.platform();
    GoalEngineServices services;
    if (state.services) {
        services.tasks = state.services->task_manager;
        services.language_models = state.services->language_models;
    }
    services.files = platform.files;
    services.command_shell = platform.command_shell;
    services.env = platform.env;
    if (state.planner) {
        services.hold_for_approval = [planner = state.planner, app](Plan plan) {
            return planner->hold_for_approval(std::move(plan), PlanRunner::Goal, app);
        };
    }
    return services;
}

Result<OrderedJson> trigger_goal_execution_command(const ipc::CommandCall& call) {
    const std::string& goal = call.text("goal");
    if (text::trim(goal).empty()) return err(std::string(kEmptyGoal));
    const app_state::AppState& state = call.state();
    GoalEngineServices services = make_goal_engine_services(call.app(), state);
    if (!services.tasks || !services.language_models) {
        return err(std::string("the command services are missing"));
    }
    consciousness::set_presence_state(call.app(), state, consciousness::PresenceState::Working);
    auto result = GoalExecutionEngine(std::move(services)).execute_goal(goal, state.db);
    consciousness::set_presence_state(call.app(), state, consciousness::PresenceState::Monitoring);
    if (!result) return err(result.error());
    return OrderedJson(std::move(*result));
}

}  // namespace vh::planner
