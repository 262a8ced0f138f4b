#pragma once
// What the voice pipeline measured of the user's voice in one recording.

#include <optional>
#include <string>

namespace vh::voice {

struct VoiceCharacteristics {
    float pitch = 0.0F;          // fundamental frequency in Hz; 0 when none was found
    float energy = 0.0F;         // root-mean-square level of the samples scaled to -1..1
    float speaking_rate = 0.0F;  // transcript words per second; 0 for 0.2 s of audio or less
    // "excited_high_pitch", "stressed_high_pitch", "low_sad_pitch", "calm_monotone" or none.
    std::optional<std::string> tone;

    friend bool operator==(const VoiceCharacteristics&, const VoiceCharacteristics&) = default;
};

}  // namespace vh::voice
