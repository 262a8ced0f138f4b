#include "platform/linux/espeak_speech.hpp"

#include <espeak-ng/speak_lib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sound_codec.hpp"

namespace vh::platform {
namespace {

// The library keeps global state and is not re-entrant: every call into it holds this lock.
std::mutex& library_mutex() {
    static std::mutex mutex;
    return mutex;
}

// Gathers the samples of one synthesis; the sink travels as the synthesis's user data.
int gather_samples(short* samples, int count, espeak_EVENT* events) {
    if (samples != nullptr && count > 0 && events != nullptr && events->user_data != nullptr) {
        auto& sink = *static_cast<std::vector<std::int16_t>*>(events->user_data);
        sink.insert(sink.end(), samples, samples + count);
    }
    return 0;  // go on
}

std::string espeak_error(int code) { return "espeak-ng error " + std::to_string(code); }

// With the lock held: sets the library up on first use and gives its sample rate, or the
// failure code (kept, so a machine without the voice data does not try again each time).
Result<int> initialised_rate() {
    static const int rate = [] {
        // Without DONT_EXIT the library would end the whole program when its data is missing.
        const int sample_rate =
            espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
        if (sample_rate > 0) {
            espeak_SetSynthCallback(&gather_samples);
            (void)espeak_SetVoiceByName("en-us");
        }
        return sample_rate;
    }();
    if (rate <= 0) return err(espeak_error(rate));
    return rate;
}

}  // namespace

Result<std::vector<std::uint8_t>> EspeakSpeech::synthesize_ssml(std::string_view ssml) {
    std::lock_guard lock(library_mutex());
    const Result<int> rate = initialised_rate();
    if (!rate) return Error{rate.error()};
    const std::string text(ssml);  // the library reads up to a NUL
    std::vector<std::int16_t> samples;
    const espeak_ERROR result =
        espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                     espeakSSML | espeakCHARS_UTF8, nullptr, &samples);
    if (result != EE_OK) return err(espeak_error(result));
    return encode_wav_pcm16(samples, *rate, 1);
}

}  // namespace vh::platform
