#pragma once
// The events the assistant sends about the conversation: a line said by either side, the voice
// pipeline's state, and the timings of one spoken command. All go to every window; a send that
// fails is dropped.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shell/app_handle.hpp"
#include "voice/voice_state.hpp"

namespace vh::ipc {

// The assistant's name as a dialogue sender and in recorded turns.
inline constexpr std::string_view kAssistantName = "Vorn";
// The user's name as a dialogue sender.
inline constexpr std::string_view kUserName = "User";

// "dialogue-event" {"sender": "Vorn", "message": message}.
void emit_assistant_dialogue(const shell::AppHandle& app, std::string_view message);

// "dialogue-event" {"sender": "User", "message": text}.
void emit_user_dialogue(const shell::AppHandle& app, std::string_view text);

// "voice-state-change" {"state", "transcript", "message"}, the state in its lower-case text.
void emit_voice_state(const shell::AppHandle& app, voice::VoiceState state,
                      std::string_view transcript, std::string_view message);

// What one spoken command cost, for the developer console.
struct DevPerf {
    std::uint64_t whisper_latency_ms = 0;
    double intent_score = 0.0;
    std::uint64_t action_latency_ms = 0;
    std::size_t memories_count = 0;
};

// "dev-perf" {"state": "idle", "whisper_latency", "intent_score", "action_latency",
// "memories_count"}; a score that is not finite is sent as null.
void emit_dev_perf(const shell::AppHandle& app, const DevPerf& perf);

}  // namespace vh::ipc
