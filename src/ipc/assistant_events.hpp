#pragma once
// The events the assistant sends about its own side of the conversation: a line it says, and
// the voice pipeline's state. Both go to every window.

#include <string_view>

#include "shell/app_handle.hpp"

namespace vh::ipc {

// The assistant's name as a dialogue sender and in recorded turns.
inline constexpr std::string_view kAssistantName = "Vorn";

// "dialogue-event" {"sender": "Vorn", "message": message}.
void emit_assistant_dialogue(const shell::AppHandle& app, std::string_view message);

// "voice-state-change" {"state", "transcript", "message"}.
void emit_voice_state(const shell::AppHandle& app, std::string_view state,
                      std::string_view transcript, std::string_view message);

}  // namespace vh::ipc
