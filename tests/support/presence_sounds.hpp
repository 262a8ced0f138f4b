#pragma once
// Presence sounds for tests: a file for every presence state in the presence folder that the
// program finds (the test data folder), removed again when the helper goes, and the states
// whose sounds a recording channel was asked to play.

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "consciousness/presence_state.hpp"
#include "paths.hpp"
#include "platform/fake/recording_sound_out.hpp"
#include "text/unicode.hpp"
#include "voice/presence_system.hpp"

namespace vh::test {

class PresenceSounds {
public:
    PresenceSounds()
        : folder_(paths::resolve_path(voice::presence_system::kPresenceFolder,
                                      paths::dev_fallback(
                                          voice::presence_system::kPresenceFolder))) {
        std::filesystem::create_directories(folder_);
        for (const auto state : consciousness::kAllPresenceStates) {
            std::ofstream(file_of(state), std::ios::binary) << "RIFF";
        }
    }
    ~PresenceSounds() {
        std::error_code ec;
        for (const auto state : consciousness::kAllPresenceStates) {
            std::filesystem::remove(file_of(state), ec);
        }
    }
    PresenceSounds(const PresenceSounds&) = delete;
    PresenceSounds& operator=(const PresenceSounds&) = delete;

    const std::filesystem::path& folder() const { return folder_; }

    std::filesystem::path file_of(consciousness::PresenceState state) const {
        return folder_ /
               (text::to_lower(consciousness::presence_state_name(state)) + ".wav");
    }

    // The state names of the sounds played on the channel, in order.
    std::vector<std::string> played(const platform::fake::RecordingSoundOut& channel) const {
        std::vector<std::string> names;
        for (const auto& play : channel.plays()) {
            for (const auto state : consciousness::kAllPresenceStates) {
                if (play.path == file_of(state).string()) {
                    names.emplace_back(consciousness::presence_state_name(state));
                }
            }
        }
        return names;
    }

private:
    std::filesystem::path folder_;
};

}  // namespace vh::test
