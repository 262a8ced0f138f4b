#include "pipeline/typed_entry.hpp"

#include <optional>
#include <utility>

#include "app_state.hpp"
#include "consciousness/presence.hpp"
#include "core/json.hpp"
#include "diag/diag.hpp"
#include "environment_awareness/environment_context.hpp"
#include "intelligence/memory_engine.hpp"
#include "ipc/command_call.hpp"
#include "pipeline/resolved_command_pipeline.hpp"
#include "pipeline/user_turn.hpp"
#include "rt/spawn.hpp"
#include "voice/tts.hpp"

namespace vh::pipeline {

std::string process_intent(std::string_view text, app_state::AppState& state,
                           const shell::AppHandle& app) {
    const std::string received(text);
    diag::out(received);
    voice::tts::stop();
    if (auto context = state.conversation->lock()) (*context)->add_history("User", received);
    save_user_turn(app, state, received);

    const environment_awareness::EnvironmentContext snapshot =
        state.services->snapshots->capture();
    // The snapshot's printed form is its JSON.
    diag::out(dump_compact(environment_awareness::to_json(snapshot)));
    if (auto context = state.conversation->lock()) {
        (*context)->update_environment_context(snapshot);
    }

    std::string working = received;
    std::optional<std::string> note;
    if (auto context = state.conversation->lock()) {
        auto& engine = *state.services->self_improvement;
        if (auto correction = engine.detect_and_handle_correction(received, **context)) {
            working = std::move(correction->command);
            note = std::move(correction->note);
        }
    }

    // References become placeholders, so outside text is never read as command words.
    auto resolved = conversation_context::ResolvedCommand::plain(working);
    if (auto context = state.conversation->lock()) {
        resolved = (*context)->resolve_references(working);
    }

    consciousness::set_presence_state(app, state, consciousness::PresenceState::Thinking);
    ResolvedCommandOutcome outcome = execute_resolved_command(resolved, std::nullopt, state, app);
    state.services->self_improvement->log_command_outcome(working, outcome.result.success);

    std::string reply = std::move(outcome.result.reply);
    if (note) reply = *note + " " + reply;

    rt::spawn([app, user = received, answer = reply] {
        intelligence::memory_engine::consolidate_turn(app, user, answer);
    });
    if (!outcome.reply_thread_started) {
        consciousness::set_presence_state(app, state, consciousness::PresenceState::Monitoring);
    }
    return reply;
}

Result<OrderedJson> process_intent_command(const ipc::CommandCall& call) {
    return OrderedJson(process_intent(call.text("text"), call.state(), call.app()));
}

}  // namespace vh::pipeline
