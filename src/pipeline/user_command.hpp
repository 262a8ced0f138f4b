#pragma once
// The steps a user's command takes on both roads, typed and spoken: the desktop snapshot
// refreshed into the conversation, the command run (control phrases on the words as given, then
// references resolved into placeholders and the resolved-command pipeline), and the memories the
// command stored, for the turn's hand-off to the memory engine.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "environment_awareness/environment_context.hpp"
#include "pipeline/resolved_command_pipeline.hpp"
#include "shell/app_handle.hpp"
#include "voice/voice_characteristics.hpp"

namespace vh::app_state {
struct AppState;
}

namespace vh::pipeline {

// Captures the desktop from the state's snapshot provider, prints `line_prefix` and the
// snapshot's log form (its JSON, the clipboard and selection as lengths only) and copies it into
// the conversation context.
environment_awareness::EnvironmentContext refresh_desktop_snapshot(app_state::AppState& state,
                                                                  std::string_view line_prefix);

// Hears the command once its references are resolved, before it runs.
using ResolvedHook = std::function<void(const conversation_context::ResolvedCommand&)>;

// The emergency and task-control phrases are read as given, before any reference is resolved;
// every other command has its references turned into placeholders, so outside text is never
// read as command words. Runs on the calling thread. `before_speaking` hears a reply just before
// it is handed to the reply worker.
ResolvedCommandOutcome run_user_command(const std::string& text,
                                        std::optional<voice::VoiceCharacteristics> voice,
                                        app_state::AppState& state, const shell::AppHandle& app,
                                        const ResolvedHook& on_resolved = {},
                                        const BeforeReplySpoken& before_speaking = {});

// The highest memory id stored so far, before a command runs (the largest id when the store
// cannot tell, so nothing counts as stored since).
std::int64_t last_memory_id(app_state::AppState& state);

// The memories stored after `id`: those the command itself stored, which the turn's extraction
// must not store a second time.
std::vector<std::string> memories_stored_since(std::int64_t id, app_state::AppState& state);

}  // namespace vh::pipeline
