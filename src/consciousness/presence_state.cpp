#include "consciousness/presence_state.hpp"

namespace vh::consciousness {

std::string_view presence_state_name(PresenceState state) {
    switch (state) {
        case PresenceState::Sleeping: return "Sleeping";
        case PresenceState::Listening: return "Listening";
        case PresenceState::Thinking: return "Thinking";
        case PresenceState::Speaking: return "Speaking";
        case PresenceState::Working: return "Working";
        case PresenceState::Monitoring: return "Monitoring";
    }
    return "Monitoring";
}

std::optional<PresenceState> presence_state_from_name(std::string_view name) {
    for (const PresenceState state : kAllPresenceStates) {
        if (presence_state_name(state) == name) return state;
    }
    return std::nullopt;
}

}  // namespace vh::consciousness
