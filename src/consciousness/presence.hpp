#pragma once
// Setting the assistant's presence: stores it in AppState::presence, announces it as
// "presence-state-change" {"state": "<name>"} and starts its sound. The presence lock is held
// across the emit and the sound start, so concurrent callers are serialised: events leave in the
// order the states are stored and the last sound started belongs to the stored state. A poisoned
// lock makes the call do nothing. Works from any thread; never fails.

#include "consciousness/presence_state.hpp"
#include "core/guarded.hpp"
#include "shell/app_handle.hpp"

namespace vh::app_state {
struct AppState;
}

namespace vh::consciousness {

inline constexpr const char* kPresenceEvent = "presence-state-change";

// Over the presence alone, for callers that are handed only that.
void set_presence_state(const shell::AppHandle& app, Guarded<PresenceState>& presence,
                        PresenceState new_state);

// Over AppState::presence; a state without one does nothing.
void set_presence_state(const shell::AppHandle& app, const app_state::AppState& state,
                        PresenceState new_state);

}  // namespace vh::consciousness
