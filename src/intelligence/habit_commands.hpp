#pragma once
// The habit commands: every stored habit, a fresh sweep of the behaviour log, and the habits
// around the current local hour.

#include "ipc/command_call.hpp"

namespace vh::intelligence {

// Every habit, most confident first, as {habit_type, target, hour, confidence} objects.
Result<OrderedJson> get_learned_habits(const ipc::CommandCall& call);
// Runs the detector; on success prints "HabitEngine: Manual habit detection sweep completed."
Result<OrderedJson> trigger_habit_sweep(const ipc::CommandCall& call);
// The habits of the current local hour and its neighbours; "Failed to query current local
// hour" when the store gives no hour.
Result<OrderedJson> get_habit_predictions(const ipc::CommandCall& call);

}  // namespace vh::intelligence
