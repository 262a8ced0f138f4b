#pragma once
// The emergency stop: any command text holding one of four phrases silences speech, drops the
// active goal, cancels and rolls back every active task, clears the command arbitrator and
// acknowledges on screen and aloud. The command pipeline tests every text first.

#include <array>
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

// True when the lower-cased, trimmed text contains one of kEmergencyPhrases anywhere.
bool is_emergency_command(std::string_view text);

// Stops everything, in this order: speech; the active goal and the voice state (set Idle) when
// `state` is given; every Running or Paused task cancelled and rolled back (a failed rollback
// reported on the error stream); the arbitrator cleared; "voice-state-change" and
// "dialogue-event" emitted; the acknowledgement spoken. Never fails.
void trigger_emergency_stop(const shell::AppHandle& app, app_state::AppState* state,
                            TaskManager& tasks, CommandArbitrator& arbitrator);

// The pipeline's view of the stop, so tests can see it asked for without stopping anything.
class EmergencyStop {
public:
    virtual ~EmergencyStop() = default;
    virtual void trigger(const shell::AppHandle& app, app_state::AppState& state) = 0;
};

// The real stop on the state's task registry and the process-wide arbitrator.
class ProgramEmergencyStop final : public EmergencyStop {
public:
    void trigger(const shell::AppHandle& app, app_state::AppState& state) override;
};

}  // namespace vh::control
