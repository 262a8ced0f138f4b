#include "voice/voice_activity.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "app_state.hpp"
#include "text/numbers.hpp"

namespace vh::voice {

float rms(std::span<const float> samples) {
    if (samples.empty()) return 0.0F;
    float sum = 0.0F;
    for (const float sample : samples) sum += sample * sample;
    return std::sqrt(sum / static_cast<float>(samples.size()));
}

float tail_rms(std::span<const float> recording, std::size_t window) {
    const std::size_t count = std::min(recording.size(), window);
    return rms(recording.subspan(recording.size() - count));
}

std::size_t activity_window(int sample_rate, int channels) {
    const long long samples = static_cast<long long>(sample_rate) * channels / 5;
    return static_cast<std::size_t>(std::max(100LL, samples));
}

float wake_threshold(double sensitivity) {
    return static_cast<float>((1.0 - sensitivity) * 0.075 + 0.005);
}

float wake_limit(float threshold, bool assistant_speaking) {
    return assistant_speaking ? std::max(threshold, kSpeakingWakeFloor) : threshold;
}

Sensitivity sensitivity_from_setting(std::optional<std::string_view> stored) {
    double value = kDefaultSensitivity;
    if (stored && !stored->empty()) {
        if (const auto parsed = text::parse_real_strict(*stored); parsed && std::isfinite(*parsed)) {
            value = *parsed;
        }
    }
    return {value, wake_threshold(value)};
}

Sensitivity read_sensitivity(app_state::AppState* state) {
    const Sensitivity unreadable{kDefaultSensitivity, kUnreadableStoreThreshold};
    if (state == nullptr || !state->db) return unreadable;
    std::optional<std::string> stored;
    {
        auto db = state->db->lock();
        if (!db) return unreadable;
        if (auto setting = (*db)->get_setting("wakeword_sensitivity")) stored = std::move(*setting);
    }
    return sensitivity_from_setting(stored);
}

}  // namespace vh::voice
