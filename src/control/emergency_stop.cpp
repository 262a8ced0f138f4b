#include "control/emergency_stop.hpp"

#include <array>
#include <string>
#include <vector>

#include "app_state.hpp"
#include "command_arbitrator.hpp"
#include "control/task_cancellation.hpp"
#include "control/task_manager.hpp"
#include "diag/diag.hpp"
#include "ipc/assistant_events.hpp"
#include "text/phrases.hpp"
#include "text/unicode.hpp"
#include "voice/tts.hpp"

namespace vh::control {

bool is_emergency_command(std::string_view text) {
    return text::contains_any(text::trim(text::to_lower(text)), kEmergencyPhrases);
}

void trigger_emergency_stop(const shell::AppHandle& app, app_state::AppState* state,
                            TaskManager& tasks, CommandArbitrator& arbitrator) {
    diag::out("EmergencyStop: Triggered Emergency Stop!");
    voice::tts::stop();
    diag::out("EmergencyStop: Purged Speech synthesis queue.");
    if (state != nullptr) {
        if (state->planner) state->planner->cancel_plan();
        diag::out("EmergencyStop: Cancelled planner engine.");
        if (state->voice_state) {
            voice::set_voice_state(*state->voice_state, voice::VoiceState::Idle);
        }
    }

    std::vector<std::string> active;
    for (const TaskSnapshot& snapshot : tasks.get_task_snapshots()) {
        if (snapshot.status == "Running" || snapshot.status == "Paused") {
            active.push_back(snapshot.id);
        }
    }
    for (const std::string& id : active) {
        diag::out("EmergencyStop: Cancelling and rolling back active task '" + id + "'");
        if (auto rolled_back = cancel_and_rollback_task(tasks, id); !rolled_back) {
            diag::err("EmergencyStop error rolling back task '" + id + "': " +
                      rolled_back.error());
        }
    }

    arbitrator.clear_all();

    ipc::emit_voice_state(app, voice::VoiceState::Idle, "",
                          "Emergency Stop Triggered. Swarms and TTS halted.");
    ipc::emit_assistant_dialogue(
        app, "Acknowledged. Emergency stop triggered. Halted all active tasks.");

    (void)voice::tts::speak("Emergency stop acknowledged. All operations halted.");
}

void ProgramEmergencyStop::trigger(const shell::AppHandle& app, app_state::AppState& state) {
    trigger_emergency_stop(app, &state, *state.services->task_manager, ARBITRATOR());
}

}  // namespace vh::control
