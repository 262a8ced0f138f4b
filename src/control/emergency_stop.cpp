#include "control/emergency_stop.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app_state.hpp"
#include "command_arbitrator.hpp"
#include "control/control_phrases.hpp"
#include "control/stop_wording.hpp"
#include "control/task_cancellation.hpp"
#include "control/task_manager.hpp"
#include "diag/diag.hpp"
#include "ipc/assistant_events.hpp"
#include "planner/task_executor.hpp"
#include "voice/tts.hpp"

namespace vh::control {

AgentStopper agent_stopper(app_state::AppState& state) {
    if (!state.services || !state.services->agents) return {};
    return [agents = state.services->agents] { return agents->stop_all_agents(); };
}

bool is_emergency_command(std::string_view text) {
    const std::string form = control_form(text);
    return std::find(kEmergencyPhrases.begin(), kEmergencyPhrases.end(), form) !=
           kEmergencyPhrases.end();
}

std::string trigger_emergency_stop(const shell::AppHandle& app, app_state::AppState* state,
                                   TaskManager& tasks, CommandArbitrator& arbitrator,
                                   const AgentStopper& stop_agents) {
    diag::out("EmergencyStop: Triggered Emergency Stop!");
    voice::tts::stop();
    diag::out("EmergencyStop: Purged Speech synthesis queue.");
    std::optional<std::string> dropped_plan;
    if (state != nullptr) {
        if (state->planner) {
            state->planner->cancel_plan();
            if (auto dropped = state->planner->approvals.drop(tasks)) {
                dropped_plan = std::move(dropped->plan.goal);
            }
        }
        diag::out("EmergencyStop: Cancelled planner engine.");
        if (state->voice_state) {
            voice::set_voice_state(*state->voice_state, voice::VoiceState::Idle);
        }
    }

    const std::vector<StoppedTask> stopped = cancel_active_tasks(tasks);
    const std::size_t agents = stop_agents ? stop_agents() : 0;
    arbitrator.clear_all();

    std::string reply = "Emergency stop. " + stop_reply(stopped, agents, "Nothing was running.");
    if (dropped_plan) {
        reply += " Dropped the plan '" + *dropped_plan + "' that waited for approval.";
    }
    const std::string list = stopped_list(stopped, agents);
    ipc::emit_voice_state(app, voice::VoiceState::Idle, "",
                          list.empty() ? "Emergency stop: nothing was running."
                                       : "Emergency stop: stopped " + list + ".");
    ipc::emit_assistant_dialogue(app, reply);
    (void)voice::tts::speak(list.empty() ? "Emergency stop. Nothing was running."
                                         : "Emergency stop. Stopped " + list + ".");
    return reply;
}

void end_work_at_exit(app_state::AppState& state) {
    if (!state.services || !state.services->task_manager) return;
    TaskManager& tasks = *state.services->task_manager;
    if (state.planner) (void)state.planner->approvals.drop(tasks);
    for (const std::string& id : tasks.get_active_task_ids()) {
        diag::out("EmergencyStop: Stopping task '" + id + "' at exit");
        tasks.update_status(id, TaskStatus::Cancelled);
    }
    if (const AgentStopper stop_agents = agent_stopper(state)) (void)stop_agents();
    constexpr auto kExitGrace = std::chrono::seconds(3);
    if (!planner::wait_for_running_commands(std::chrono::steady_clock::now() + kExitGrace)) {
        diag::err("EmergencyStop: A stopped command had not ended by the exit.");
    }
}

std::string ProgramEmergencyStop::trigger(const shell::AppHandle& app, app_state::AppState& state) {
    return trigger_emergency_stop(app, &state, *state.services->task_manager, ARBITRATOR(),
                                  agent_stopper(state));
}

}  // namespace vh::control
