#include "pipeline/chained_commands.hpp"

#include <algorithm>
#include <chrono>
#include <string>

#include "app_state.hpp"
#include "diag/diag.hpp"
#include "pipeline/single_command.hpp"

namespace vh::pipeline {

CommandResult dispatch_single_intent(const conversation_context::ResolvedCommand& part,
                                     app_state::AppState& state, const shell::AppHandle& app) {
    const SteadyTime start = std::chrono::steady_clock::now();
    if (auto matched = match_offline_intent(part, state, app, start)) {
        const SteadyTime dispatched = std::chrono::steady_clock::now();
        const action_bus::ActionResponse response =
            state.action_bus->dispatch(matched->request, app);
        std::string reply = response.success ? response.output
                                             : response.error.value_or("Action failed");
        return CommandResult{std::move(reply), matched->confidence, millis_since(dispatched),
                             response.success};
    }
    log_unmatched(app, start);
    const std::string text = part.typed();
    if (auto memory = recall_memory(text, state)) {
        return CommandResult{"Local Memory: I found this in my memory: " + *memory, 0.8,
                             millis_since(start), true};
    }
    return ask_language_model([&text] { return text; }, state);
}

CommandResult run_chain(const std::vector<conversation_context::ResolvedCommand>& parts,
                        app_state::AppState& state, const shell::AppHandle& app) {
    CommandResult combined{{}, 1.0, 0, true};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        diag::out("execute_resolved_command: Running chained command " + std::to_string(i + 1) +
                  "/" + std::to_string(parts.size()) + ": '" + parts[i].typed() + "'");
        const CommandResult result = dispatch_single_intent(parts[i], state, app);
        if (i > 0) combined.reply += ". ";
        combined.reply += result.reply;
        combined.latency_ms += result.latency_ms;
        combined.confidence = std::min(combined.confidence, result.confidence);
        combined.success = combined.success && result.success;
    }
    return combined;
}

}  // namespace vh::pipeline
