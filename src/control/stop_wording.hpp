#pragma once
// What a stop tells the user: which work it stopped, what was rolled back, and what stays done.
// Every sentence says only what happened: "rolled back" only for undo actions that ran, the
// finished steps that no undo reverses by name, and each file an undo had to leave in place.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "control/task_cancellation.hpp"
#include "control/task_manager.hpp"

namespace vh::control {

// How a reply names a task: "the plan '<description>'" for a plan ("plan_" or "goal_" ids),
// else "'<description>'".
std::string task_label(std::string_view id, std::string_view description);
// The same for a task of the registry (an unknown id is its own description).
std::string task_label(const TaskManager& tasks, std::string_view id);

// "<labels and agents joined with commas and "and">": "the plan 'x' and 2 agents"; empty when
// nothing was stopped. One agent is "1 agent".
std::string stopped_list(const std::vector<StoppedTask>& tasks, std::size_t agents);

// What undoing one task did, as sentences after "Stopped <label>":
//  - everything undone:            " and rolled back its changes."
//  - nothing to undo:              "; it had changed nothing that needs rolling back."
//  - finished work with no undo:   "; its finished steps were not undone: a, b."
//  - failed undo actions:          " Could not undo everything: <error>; <error>."
// (the last two may follow " and rolled back its other changes.")
std::string rollback_clause(const RollbackReport& report);

// The reply to "stop"/"cancel": "Stopped <label><rollback clause>" for the task, then "Also
// stopped N agents." when agents were stopped too. With no task but agents: "Stopped N
// agents."; with neither, `nothing`.
std::string stop_reply(const std::vector<StoppedTask>& tasks, std::size_t agents,
                       std::string_view nothing);

// The reply to "undo" for one task: "Undid <label>: rolled back its changes." (with " Could not
// undo everything: ..." after failures); "<label> had nothing left to undo." when nothing ran.
std::string undo_reply(const StoppedTask& task);

}  // namespace vh::control
