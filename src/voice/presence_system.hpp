#pragma once
// The presence sounds: each presence state has a short WAV file in the presence folder, played
// on the process's one sound channel when the state is entered. Idle-like states loop their
// sound until the next change; the listening and speaking cues play once.

#include <filesystem>

#include "consciousness/presence_state.hpp"
#include "platform/sound.hpp"
#include "shell/app_handle.hpp"

namespace vh::voice::presence_system {

// The presence folder of the data-folder layout.
inline constexpr std::string_view kPresenceFolder = "models/presence";

// Sleeping, Thinking, Working and Monitoring loop; Listening and Speaking play once.
bool loops(consciousness::PresenceState state);

// Silences the application's sound channel and starts the state's sound from the presence
// folder; returns at once. A missing file prints its line and plays nothing.
void play_presence_signature(const shell::AppHandle& app, consciousness::PresenceState state);

// The same on a given channel and folder.
void play_presence_signature(platform::SoundOut& sound_out, const std::filesystem::path& folder,
                             consciousness::PresenceState state);

}  // namespace vh::voice::presence_system
