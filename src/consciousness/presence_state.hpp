#pragma once
// What the presence orb shows: the assistant's current presence. One byte; its text form (the
// event payload and the sound's name) is the value's name.

#include <cstdint>
#include <optional>
#include <string_view>

namespace vh::consciousness {

enum class PresenceState : std::uint8_t {
    Sleeping,
    Listening,
    Thinking,
    Speaking,
    Working,
    Monitoring,
};

inline constexpr PresenceState kAllPresenceStates[] = {
    PresenceState::Sleeping, PresenceState::Listening, PresenceState::Thinking,
    PresenceState::Speaking, PresenceState::Working,   PresenceState::Monitoring,
};

// "Sleeping", "Listening", "Thinking", "Speaking", "Working" or "Monitoring".
std::string_view presence_state_name(PresenceState state);
std::optional<PresenceState> presence_state_from_name(std::string_view name);

}  // namespace vh::consciousness
