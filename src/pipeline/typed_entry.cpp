#include "pipeline/typed_entry.hpp"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app_state.hpp"
#include "consciousness/presence.hpp"
#include "core/json.hpp"
#include "diag/diag.hpp"
#include "environment_awareness/environment_context.hpp"
#include "intelligence/memory_engine.hpp"
#include "ipc/command_call.hpp"
#include "pipeline/resolved_command_pipeline.hpp"
#include "pipeline/user_turn.hpp"
#include "rt/release_memory.hpp"
#include "rt/spawn.hpp"
#include "voice/tts.hpp"

namespace vh::pipeline {
namespace {

// From this size a typed text's turn returns the freed memory to the system when it ends.
constexpr std::size_t kLongTypedText = 64 * 1024;

// The emergency and task-control phrases are read as typed, before any reference is resolved;
// every other command has its references turned into placeholders, so outside text is never
// read as command words.
ResolvedCommandOutcome run_typed_command(const std::string& working, app_state::AppState& state,
                                         const shell::AppHandle& app) {
    if (auto stopped = run_control_phrases(working, state, app)) return std::move(*stopped);
    auto resolved = conversation_context::ResolvedCommand::plain(working);
    if (auto context = state.conversation->lock()) {
        resolved = (*context)->resolve_references(working);
    }
    return execute_resolved_command(resolved, std::nullopt, state, app);
}

// The memories of the turn are those stored after the highest id seen before its command ran, so
// the per-turn extraction does not store the command's own fact a second time.
std::int64_t last_memory_id(app_state::AppState& state) {
    auto db = state.db->lock();
    if (!db) return std::numeric_limits<std::int64_t>::max();
    return (*db)->last_memory_id().value_or(std::numeric_limits<std::int64_t>::max());
}

std::vector<std::string> memories_stored_since(std::int64_t id, app_state::AppState& state) {
    if (id == std::numeric_limits<std::int64_t>::max()) return {};
    auto db = state.db->lock();
    if (!db) return {};
    return (*db)->memory_contents_after(id).value_or(std::vector<std::string>{});
}

}  // namespace

std::string process_intent(std::string_view text, app_state::AppState& state,
                           const shell::AppHandle& app) {
    const std::string received(text);
    diag::out(received);
    voice::tts::stop();
    if (auto context = state.conversation->lock()) (*context)->add_history("User", received);
    save_user_turn(app, state, received);

    const environment_awareness::EnvironmentContext snapshot =
        state.services->snapshots->capture();
    // The snapshot's printed form is its JSON, with the clipboard and selection as lengths only.
    diag::out(dump_compact(environment_awareness::to_log_json(snapshot)));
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

    consciousness::set_presence_state(app, state, consciousness::PresenceState::Thinking);
    const std::int64_t memories_before = last_memory_id(state);
    ResolvedCommandOutcome outcome = run_typed_command(working, state, app);
    state.services->self_improvement->log_command_outcome(working, outcome.result.success);

    std::string reply = std::move(outcome.result.reply);
    if (note) reply = *note + " " + reply;

    rt::spawn_waiting([app, user = received, answer = reply,
                       stored = memories_stored_since(memories_before, state)] {
        intelligence::memory_engine::consolidate_turn(app, user, answer, stored);
        // A long text leaves copies of itself freed in the allocator's pools of every thread
        // that worked on it; the turn's last step hands them back.
        if (user.size() >= kLongTypedText) rt::release_free_memory();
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
