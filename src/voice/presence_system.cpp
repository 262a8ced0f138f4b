#include "voice/presence_system.hpp"

#include <string>

#include "diag/diag.hpp"
#include "paths.hpp"
#include "text/unicode.hpp"

namespace vh::voice::presence_system {

bool loops(consciousness::PresenceState state) {
    return state != consciousness::PresenceState::Listening &&
           state != consciousness::PresenceState::Speaking;
}

void play_presence_signature(platform::SoundOut& sound_out, const std::filesystem::path& folder,
                             consciousness::PresenceState state) {
    sound_out.stop();
    const std::string name(consciousness::presence_state_name(state));
    const std::filesystem::path file = folder / (text::to_lower(name) + ".wav");
    if (!paths::entry_exists(file)) {
        diag::out("PresenceSystem: Signature file for " + name + " not found at " +
                  file.string());
        return;
    }
    diag::out("PresenceSystem: Playing audio signature for " + name);
    (void)sound_out.play_file(file.string(), loops(state));
}

void play_presence_signature(const shell::AppHandle& app, consciousness::PresenceState state) {
    const auto& sound_out = app.platform().sound_out;
    if (!sound_out) return;
    const std::filesystem::path folder = paths::resolve_path(
        kPresenceFolder, paths::dev_fallback(kPresenceFolder));
    play_presence_signature(*sound_out, folder, state);
}

}  // namespace vh::voice::presence_system
