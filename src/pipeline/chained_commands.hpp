#pragma once
// Running the parts of a chained command ("open chrome and then open notepad"), each on its
// own; the split itself is in chain_split.hpp.

#include <string>
#include <vector>

#include "pipeline/chain_split.hpp"
#include "pipeline/command_result.hpp"
#include "resolved_command.hpp"
#include "shell/app_handle.hpp"

namespace vh::app_state {
struct AppState;
}

namespace vh::pipeline {

// One part of a chain: resolved and dispatched like a single command, but straight on the bus
// (no arbitration), without a context update, usage record or agent goal. An unmatched part is
// answered by "Local Memory: I found this in my memory: {}" or the language model with the bare
// rendered part as prompt; a failure without a text is "Action failed".
CommandResult dispatch_single_intent(const conversation_context::ResolvedCommand& part,
                                     app_state::AppState& state, const shell::AppHandle& app);

// Runs the parts one after the other, printing "execute_resolved_command: Running chained
// command {i}/{n}: '{part}'" before each. The replies joined by ". ", the lowest confidence, the
// summed latencies; a success only when every part succeeded.
CommandResult run_chain(const std::vector<conversation_context::ResolvedCommand>& parts,
                        app_state::AppState& state, const shell::AppHandle& app);

}  // namespace vh::pipeline
