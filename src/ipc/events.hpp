#pragma once
// The names of the events the native side sends to the pages. Every event goes to all windows;
// one that cannot be sent is dropped.

namespace vh::ipc::events {

// {level, message, tab, timestamp}: one developer-console entry.
inline constexpr const char* kDevLog = "dev-log";
// A proactive suggestion: {action, message, target, title, type}, all texts.
inline constexpr const char* kProactiveSuggestion = "proactive-suggestion";
// {state}: the assistant's presence changed.
inline constexpr const char* kPresenceStateChange = "presence-state-change";
// {step, total, message, percent}: progress of the first-run download.
inline constexpr const char* kDependencySetupStatus = "dependency-setup-status";
// {sender, message}: one line of the dialogue.
inline constexpr const char* kDialogueEvent = "dialogue-event";
// {voice_personality, voice_preferred_voice, voice_speaking_speed, voice_volume}.
inline constexpr const char* kSettingsChange = "settings-change";
// {state, transcript, message}: the voice pipeline's state after a reply.
inline constexpr const char* kVoiceStateChange = "voice-state-change";
// {state, whisper_latency, intent_score, action_latency, memories_count}: timings of one
// spoken command.
inline constexpr const char* kDevPerf = "dev-perf";

// Sent by the action bus around each action it runs.
inline constexpr const char* kActionStart = "action-start";
inline constexpr const char* kActionRetry = "action-retry";
inline constexpr const char* kActionExecution = "action-execution";
inline constexpr const char* kActionComplete = "action-complete";

}  // namespace vh::ipc::events
