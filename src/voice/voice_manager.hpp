#pragma once
// Two things the persona does with one exchange: measuring the user's voice in a recording
// (pitch, loudness, speaking rate, a coarse tone), and rewording the reply for the user's
// emotion and the assistant's personality with a fixed template per pair. The command pipeline
// reaches the rewording through the VoiceManager interface so its tests can use a fake.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "voice/emotion_engine.hpp"
#include "voice/personality_engine.hpp"
#include "voice/voice_characteristics.hpp"
#include "voice/wav_file.hpp"

namespace vh::voice {

// The reply trimmed and put into the pair's template: a Neutral user gets the trimmed reply
// itself ("Done. " before it for the Developer personality), every other emotion a sentence
// before it. A reply that is blank gives the empty text for every pair.
std::string get_adapted_phrasing(std::string_view reply, Emotion emotion,
                                 PersonalityMode personality);

// Energy over all samples, pitch by autocorrelation over the first 4,000 (lags for 320 Hz down
// to 80 Hz), the transcript's words per second and the tone those give. Single precision
// throughout, as the thresholds of the tone are. A recording without samples measures as silence.
VoiceCharacteristics extract_voice_characteristics(const WavSamples& wav,
                                                   std::string_view transcript);

// The same for a WAV file; none when it cannot be read as 16-bit PCM or holds no sample.
std::optional<VoiceCharacteristics> extract_voice_characteristics(
    const std::filesystem::path& path, std::string_view transcript);

class VoiceManager {
public:
    virtual ~VoiceManager() = default;
    virtual std::string get_adapted_phrasing(std::string_view reply, Emotion emotion,
                                             PersonalityMode personality) const = 0;
};

// The program's phrasing: the templates above.
class TemplateVoiceManager final : public VoiceManager {
public:
    std::string get_adapted_phrasing(std::string_view reply, Emotion emotion,
                                     PersonalityMode personality) const override;
};

}  // namespace vh::voice
