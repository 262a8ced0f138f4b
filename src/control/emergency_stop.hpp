#pragma once
// The emergency stop: a request that is one of four phrases (control_phrases.hpp: the whole
// request, courtesy words aside) silences speech, drops the active goal and the plan waiting for
// approval, cancels every active task (ending the command it runs) and rolls it back, stops the
// swarm's agents, clears the command arbitrator and says truthfully what it stopped, on screen
// and aloud. The command pipeline tests every text first.

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "shell/app_handle.hpp"

namespace vh {
class CommandArbitrator;
namespace app_state {
struct AppState;
}
}  // namespace vh

namespace vh::control {

class TaskManager;

// The phrases that stop everything.
inline constexpr std::array<std::string_view, 4> kEmergencyPhrases = {
    "stop everything", "emergency stop", "abort", "shut it down"};

// True when the request's control form is one of kEmergencyPhrases ("abort now", "please stop
// everything"); a request that only holds one ("how do I abort a git rebase") is not.
bool is_emergency_command(std::string_view text);

// Stops the swarm's agents and gives how many were running (none: 0).
using AgentStopper = std::function<std::size_t()>;

// The stopper of the state's swarm.
AgentStopper agent_stopper(app_state::AppState& state);

// Stops everything, in this order: speech; the active goal, the plan waiting for approval and
// the voice state (set Idle) when `state` is given; every Running or Paused task cancelled and
// rolled back (a failed rollback reported on the error stream); the agents through
// `stop_agents`; the arbitrator cleared; "voice-state-change" and "dialogue-event" emitted with
// what was stopped; the acknowledgement spoken. Gives the reply: "Emergency stop. " and
// stop_reply's sentences, or "Emergency stop. Nothing was running." Never fails.
std::string trigger_emergency_stop(const shell::AppHandle& app, app_state::AppState* state,
                                   TaskManager& tasks, CommandArbitrator& arbitrator,
                                   const AgentStopper& stop_agents = {});

// At the program's exit: cancels every active task without rolling it back (which ends the
// commands they run), drops the plan that waits, stops the agents, and waits up to 3 s for the
// stopped commands' process groups to end, so none outlives the program.
void end_work_at_exit(app_state::AppState& state);

// The pipeline's view of the stop, so tests can see it asked for without stopping anything.
class EmergencyStop {
public:
    virtual ~EmergencyStop() = default;
    // The reply that tells what was stopped.
    virtual std::string trigger(const shell::AppHandle& app, app_state::AppState& state) = 0;
};

// The real stop on the state's task registry, its agents and the process-wide arbitrator.
class ProgramEmergencyStop final : public EmergencyStop {
public:
    std::string trigger(const shell::AppHandle& app, app_state::AppState& state) override;
};

}  // namespace vh::control
