#include "pipeline/typed_entry.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app_state.hpp"
#include "consciousness/presence.hpp"
#include "core/json.hpp"
#include "diag/diag.hpp"
#include "intelligence/memory_engine.hpp"
#include "ipc/command_call.hpp"
#include "pipeline/user_command.hpp"
#include "pipeline/user_turn.hpp"
#include "rt/release_memory.hpp"
#include "rt/spawn.hpp"
#include "voice/tts.hpp"

namespace vh::pipeline {
namespace {

// From this size a typed text's turn returns the freed memory to the system when it ends.
constexpr std::size_t kLongTypedText = 64 * 1024;

}  // namespace

std::string process_intent(std::string_view text, app_state::AppState& state,
                           const shell::AppHandle& app) {
    const std::string received(text);
    diag::out(received);
    voice::tts::stop();
    if (auto context = state.conversation->lock()) (*context)->add_history("User", received);
    save_user_turn(app, state, received);

    (void)refresh_desktop_snapshot(state, "");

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
    ResolvedCommandOutcome outcome = run_user_command(working, std::nullopt, state, app);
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
