#include "voice/voice_manager.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "text/unicode.hpp"

namespace vh::voice {
namespace {

// ---------------------------------------------------------------- phrasing

constexpr std::string_view kSlot = "{}";

// Indexed by emotion, then personality (Assistant, Friendly, Professional, Companion,
// Developer). The trimmed reply takes the place of "{}".
constexpr std::array<std::array<std::string_view, 5>, 9> kTemplates = {{
    {{
        "I'm pleased to report that the operation completed successfully: {}",
        "That's fantastic! Everything is working perfectly. I'm really glad to hear that! {}",
        "It is satisfactory that the task was completed successfully. {}",
        "It makes me so happy to see everything going smoothly for you. \U0001F60A {}",
        "Build successful. No errors detected. {}",
    }},
    {{
        "Excellent results. The task has completed with high efficiency: {}",
        "Wow, that is absolutely incredible! Woohoo! {}",
        "The results are highly promising. Execution completed efficiently: {}",
        "This is amazing! I'm so excited for you! Let's keep this momentum going: {}",
        "Execution successful. Performance optimal. {}",
    }},
    {{
        "I am here to assist you with this task. Please let me know how I can make this easier "
        "for you: {}",
        "I'm really sorry things are feeling down. I hope I can make this task a bit easier: {}",
        "I am at your service. Let me assist you to streamline this workflow: {}",
        "I'm so sorry you're feeling this way. I'm right here with you, let's take a look: {}",
        "Processing task requests. Standing by: {}",
    }},
    {{
        "I apologize. Let us address this concern immediately: {}",
        "Hey, let's stay calm. I'm here to support you. Let's tackle it: {}",
        "I understand your concerns. I will adjust the parameters to correct this: {}",
        "I completely understand your frustration. Let's work through it step-by-step, I'm right "
        "here: {}",
        "Halting execution. Analyzing logs for failure roots: {}",
    }},
    {{
        "I apologize for the frustration. Let us analyze and resolve the issue systematically: {}",
        "Oh no, that's frustrating. Let's solve this together. I'm on it: {}",
        "Let us address this bottleneck. I will begin diagnostics immediately: {}",
        "I understand. Let's solve this together. Take a breath, we'll figure it out: {}",
        "Error encountered. Executing diagnostic recovery routines: {}",
    }},
    {{
        "Let me clarify the details of the operation to assist your understanding: {}",
        "No worries, it's a bit tricky! Let me break it down simply: {}",
        "Let us review the parameters to ensure clarity and correctness: {}",
        "It's totally normal to be unsure about this. Let's look at it together and clarify: {}",
        "Query parameters ambiguous. Resolving context: {}",
    }},
    {{
        "I will manage the secondary tasks to reduce your workload. Let us focus on: {}",
        "Take it easy, don't worry! We will get this sorted out in no time: {}",
        "Let us divide the tasks. I will handle the background operations: {}",
        "I know you have a lot on your plate right now. Let's take it slow, one step at a time: "
        "{}",
        "Running optimizations. Standing by: {}",
    }},
    {{
        "Processing request. Output: {}",
        "Got it. Let's focus and get this done: {}",
        "Execution prioritized. System output: {}",
        "I see you're locked in. I'm here to support. Here is the info: {}",
        "Code check complete. Output: {}",
    }},
    // Neutral: the reply as it is, but for the Developer's "Done."
    {{"{}", "{}", "{}", "{}", "Done. {}"}},
}};

// ---------------------------------------------------------------- voice measurements

constexpr float kSampleScale = 32768.0F;
constexpr std::size_t kPitchWindow = 4000;
constexpr float kHighestPitch = 320.0F;  // Hz, the shortest lag
constexpr float kLowestPitch = 80.0F;    // Hz, the longest lag
constexpr float kMinCorrelation = 0.5F;
constexpr float kMinRateSeconds = 0.2F;

// The whole part of a lag bound; a negative quotient gives 0.
std::size_t lag_bound(float quotient) {
    return quotient > 0.0F ? static_cast<std::size_t>(quotient) : 0;
}

float rms_energy(const std::vector<float>& x) {
    float sum = 0.0F;
    for (const float v : x) sum += v * v;
    return std::sqrt(sum / static_cast<float>(x.size()));
}

// R divided by the first lag whose correlation beats every earlier one, when that correlation is
// above 0.5; else 0. Lags whose window is silent on either side are skipped.
float autocorrelation_pitch(const std::vector<float>& x, float rate) {
    const std::size_t window = std::min(x.size(), kPitchWindow);
    float best_correlation = -1.0F;
    std::size_t best_lag = 0;
    for (std::size_t lag = lag_bound(rate / kHighestPitch); lag <= lag_bound(rate / kLowestPitch);
         ++lag) {
        float a = 0.0F;
        float b = 0.0F;
        float c = 0.0F;
        for (std::size_t j = lag; j < window; ++j) {
            a += x[j - lag] * x[j - lag];
            b += x[j] * x[j];
            c += x[j] * x[j - lag];
        }
        if (!(a > 0.0F && b > 0.0F)) continue;
        const float correlation = c / std::sqrt(b * a);
        if (correlation > best_correlation) {
            best_correlation = correlation;
            best_lag = lag;
        }
    }
    if (best_lag == 0 || !(best_correlation > kMinCorrelation)) return 0.0F;
    return rate / static_cast<float>(best_lag);
}

std::optional<std::string> tone_of(float pitch, float energy) {
    if (pitch > 200.0F) return energy > 0.05F ? "excited_high_pitch" : "stressed_high_pitch";
    if (pitch > 0.1F && pitch < 110.0F) return energy < 0.012F ? "low_sad_pitch" : "calm_monotone";
    return std::nullopt;
}

}  // namespace

std::string get_adapted_phrasing(std::string_view reply, Emotion emotion,
                                 PersonalityMode personality) {
    const std::string trimmed = text::trim(reply);
    if (trimmed.empty()) return {};
    const std::string_view pattern = kTemplates[static_cast<std::size_t>(emotion)]
                                               [static_cast<std::size_t>(personality)];
    const std::size_t slot = pattern.find(kSlot);
    std::string out(pattern.substr(0, slot));
    out += trimmed;
    out += pattern.substr(slot + kSlot.size());
    return out;
}

VoiceCharacteristics extract_voice_characteristics(const WavSamples& wav,
                                                   std::string_view transcript) {
    VoiceCharacteristics measured;
    if (wav.samples.empty()) return measured;
    std::vector<float> x(wav.samples.size());
    std::transform(wav.samples.begin(), wav.samples.end(), x.begin(),
                   [](std::int16_t s) { return static_cast<float>(s) / kSampleScale; });
    const auto rate = static_cast<float>(wav.sample_rate);
    measured.energy = rms_energy(x);
    measured.pitch = autocorrelation_pitch(x, rate);
    const float seconds = static_cast<float>(x.size()) / rate;
    if (seconds > kMinRateSeconds) {
        measured.speaking_rate =
            static_cast<float>(text::split_white(transcript).size()) / seconds;
    }
    measured.tone = tone_of(measured.pitch, measured.energy);
    return measured;
}

std::optional<VoiceCharacteristics> extract_voice_characteristics(
    const std::filesystem::path& path, std::string_view transcript) {
    const auto wav = read_wav_pcm16(path);
    if (!wav) return std::nullopt;
    return extract_voice_characteristics(*wav, transcript);
}

std::string TemplateVoiceManager::get_adapted_phrasing(std::string_view reply, Emotion emotion,
                                                       PersonalityMode personality) const {
    return voice::get_adapted_phrasing(reply, emotion, personality);
}

}  // namespace vh::voice
