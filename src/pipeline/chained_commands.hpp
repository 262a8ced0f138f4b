#pragma once
// One utterance may ask for two things ("open chrome and then open notepad"). The split cuts
// such a text into at most two sub-commands, each run on its own afterwards.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "intelligence/command_registry.hpp"
#include "pipeline/command_result.hpp"
#include "resolved_command.hpp"
#include "shell/app_handle.hpp"

namespace vh::app_state {
struct AppState;
}

namespace vh::pipeline {

// The sub-commands of the text: one or two trimmed, non-empty texts, or the whole text trimmed
// when nothing remains. Separators (" and then ", " then ", " and also ", " after that ") split
// where they are written, lower case only. Otherwise " and " splits when both halves begin with
// a chain verb (a whole word: "google maps" does not begin with "go"), or when the first half's
// first word is a chain verb and the second half is an application word of the vocabulary (the
// verb is carried: "open chrome and notepad") or a plug-in phrase ("open chrome and git
// status"). Anything else stays one command, so "search cats and dogs" is one search. A
// dangling " and then" at the end (nothing after it) is dropped first.
std::vector<std::string> split_chained_commands(
    std::string_view text, const intelligence::Vocabulary& vocabulary,
    std::span<const intelligence::CommandDefinition> plugin_defs);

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
