#include "control/interrupt_engine.hpp"

#include "app_state.hpp"
#include "control/task_manager.hpp"
#include "diag/diag.hpp"
#include "ipc/assistant_events.hpp"
#include "voice/tts.hpp"

namespace vh::control {

void interrupt_on_wakeword(const shell::AppHandle& app, app_state::AppState* state,
                           TaskManager& tasks) {
    diag::out("InterruptEngine: Interrupting on wake-word...");
    voice::tts::stop();
    if (state != nullptr && state->voice_state) {
        if (auto voice = state->voice_state->lock()) **voice = voice::VoiceState::Listening;
    }
    tasks.pause_all_running();
    ipc::emit_voice_state(app, voice::VoiceState::Listening, "", "Listening...");
}

void interrupt_on_wakeword(const shell::AppHandle& app) {
    const auto state = app.state<app_state::AppState>();
    TaskManager& tasks = state && state->services && state->services->task_manager
                             ? *state->services->task_manager
                             : TASK_MANAGER();
    interrupt_on_wakeword(app, state.get(), tasks);
}

}  // namespace vh::control
