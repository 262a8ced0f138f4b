#include "platform/linux/espeak_speech.hpp"

#include <espeak-ng/speak_lib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/linux/shared_library.hpp"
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

// The library's functions. It is opened on first use, not linked: it brings the PulseAudio
// client and a dozen other libraries that every start would otherwise map.
struct Espeak {
    decltype(&espeak_Initialize) initialize = nullptr;
    decltype(&espeak_SetSynthCallback) set_synth_callback = nullptr;
    decltype(&espeak_SetVoiceByName) set_voice_by_name = nullptr;
    decltype(&espeak_Synth) synth = nullptr;
    int sample_rate = 0;
};

Result<Espeak> open_library() {
    auto library = SharedLibrary::open("libespeak-ng.so.1");
    if (!library) return err("espeak-ng cannot be loaded: " + library.error());
    Espeak espeak;
    const Result<void> bound = SharedLibrary::all_bound(
        {library->bind("espeak_Initialize", espeak.initialize),
         library->bind("espeak_SetSynthCallback", espeak.set_synth_callback),
         library->bind("espeak_SetVoiceByName", espeak.set_voice_by_name),
         library->bind("espeak_Synth", espeak.synth)});
    if (!bound) return err("espeak-ng cannot be loaded: " + bound.error());
    return espeak;
}

// With the lock held: opens the library and sets it up on first use; its functions and sample
// rate, or why it cannot speak (kept, so a machine without the library or the voice data does
// not try again each time).
const Result<Espeak>& library() {
    static const Result<Espeak> once = []() -> Result<Espeak> {
        auto espeak = open_library();
        if (!espeak) return espeak;
        // Without DONT_EXIT the library would end the whole program when its data is missing.
        espeak->sample_rate =
            espeak->initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
        if (espeak->sample_rate <= 0) return err(espeak_error(espeak->sample_rate));
        espeak->set_synth_callback(&gather_samples);
        (void)espeak->set_voice_by_name("en-us");
        return espeak;
    }();
    return once;
}

}  // namespace

Result<std::vector<std::uint8_t>> EspeakSpeech::synthesize_ssml(std::string_view ssml) {
    std::lock_guard lock(library_mutex());
    const Result<Espeak>& espeak = library();
    if (!espeak) return Error{espeak.error()};
    const std::string text(ssml);  // the library reads up to a NUL
    std::vector<std::int16_t> samples;
    const espeak_ERROR result =
        espeak->synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                      espeakSSML | espeakCHARS_UTF8, nullptr, &samples);
    if (result != EE_OK) return err(espeak_error(result));
    return encode_wav_pcm16(samples, espeak->sample_rate, 1);
}

}  // namespace vh::platform
