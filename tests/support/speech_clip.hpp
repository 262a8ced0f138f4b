#pragma once
// Spoken test recordings made on the spot: espeak-ng says the text, sox brings it to the rate and
// channel count wanted, and a quiet noise floor from a fixed seed is laid under it (with a little
// silence before and after), so a recognizer never hears a digitally perfect clip and every run
// hears the same one.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "platform/sound_codec.hpp"

namespace vh::test {

struct SpeechClipOptions {
    std::string voice = "en-us";   // espeak-ng's -v
    int words_per_minute = 160;    // espeak-ng's -s
    int sample_rate = 16000;
    int channels = 1;
    // Standard deviation of the white noise added to every sample (full scale is 1.0); about
    // -46 dBFS, a quiet room through a laptop microphone.
    double noise_floor = 0.005;
    unsigned seed = 24;
    // Silence (noise only) before and after the speech, in seconds.
    double lead_seconds = 0.3;
    double tail_seconds = 0.3;
};

// Whether espeak-ng and sox can be run (tests that need them skip without).
bool speech_tools_available();

// The text spoken, as float samples (channels interleaved) in the options' format.
Result<platform::DecodedSound> speech_clip(std::string_view text,
                                           const SpeechClipOptions& options = {});

// The noise floor alone for that long.
platform::DecodedSound noise_clip(double seconds, const SpeechClipOptions& options = {});

// The clip as a 16-bit PCM WAV file.
Result<void> write_clip(const platform::DecodedSound& clip, const std::filesystem::path& wav);

}  // namespace vh::test
