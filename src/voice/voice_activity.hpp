#pragma once
// The energy rules of listening: the level of a block of samples, the window the level of a
// recording is taken over, and the threshold the `wakeword_sensitivity` setting gives.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace vh::app_state {
struct AppState;
}

namespace vh::voice {

// The sensitivity used when the setting is missing or unusable.
inline constexpr double kDefaultSensitivity = 0.75;
// The threshold used when the store cannot be asked at all.
inline constexpr float kUnreadableStoreThreshold = 0.03F;
// While the assistant speaks, its own voice from the loudspeaker must not wake it: the wake
// limit is at least this.
inline constexpr float kSpeakingWakeFloor = 0.035F;

// sqrt(sum of squares / count) in single precision; 0 for no samples.
float rms(std::span<const float> samples);

// The level of a recording: rms over its last min(size, window) samples.
float tail_rms(std::span<const float> recording, std::size_t window);

// 200 ms of interleaved samples, at least 100: max(100, sample_rate * channels / 5).
std::size_t activity_window(int sample_rate, int channels);

// (1 - s) * 0.075 + 0.005 in double precision, as a float. Not clamped: above about 1.0667 the
// threshold is negative and any sound crosses it.
float wake_threshold(double sensitivity);

// The limit a block must pass to wake the assistant: max(T, 0.035) while it speaks, else T.
float wake_limit(float threshold, bool assistant_speaking);

struct Sensitivity {
    double value = kDefaultSensitivity;
    float threshold = 0.0F;
};

// The sensitivity from its stored text: a decimal number is used as it is; no text, an empty
// one, text that is not a number and a number that is not finite all give 0.75.
Sensitivity sensitivity_from_setting(std::optional<std::string_view> stored);

// The setting read from the state's store. A failed read counts as missing (0.75); without a
// state or store, or with the store's lock poisoned, the sensitivity is 0.75 and the
// threshold 0.03.
Sensitivity read_sensitivity(app_state::AppState* state);

}  // namespace vh::voice
