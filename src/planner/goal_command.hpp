#pragma once
// The IPC command trigger_goal_execution and the program's goal-engine services.

#include "ipc/command_call.hpp"
#include "planner/goal_execution_engine.hpp"

namespace vh::planner {

inline constexpr std::string_view kEmptyGoal = "Goal must not be empty";

// The platform's file moves, command shell and environment (through the handle), the state's
// task registry and language models, and its planner engine's approval holder.
GoalEngineServices make_goal_engine_services(const shell::AppHandle& app,
                                             const app_state::AppState& state);

// trigger_goal_execution(goal): a goal that is blank after trimming fails with "Goal must not
// be empty" before anything else (its report would be stored as a solution whose empty pattern
// matches every error). Otherwise the presence goes Working, execute_goal runs with the state's
// store, the presence goes Monitoring whatever the outcome, and the result is answered
// unchanged.
Result<OrderedJson> trigger_goal_execution_command(const ipc::CommandCall& call);

}  // namespace vh::planner
