#pragma once
// Recording one spoken command until the speaker falls silent, shared by the wake-word listener
// and the blocking recorder. Each poll adds the block just captured and decides: the recording
// goes on, ends by silence (more than 1.5 s below the threshold after some voice) or ends by the
// cap (more than 10 s since it began). Silence before any voice never ends it. Time is given by
// the caller, so the rules run on any clock.

#include <chrono>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "shell/app_handle.hpp"

namespace vh::voice {

inline constexpr std::chrono::milliseconds kSilenceToStop{1500};
inline constexpr std::chrono::seconds kRecordingCap{10};

enum class RecordingEnd { None, Silence, Cap };

struct RecordingStep {
    float level = 0.0F;          // of the recording's last window
    bool voice_started = false;  // the first poll above the threshold
    RecordingEnd end = RecordingEnd::None;
};

class CommandRecording {
public:
    using Instant = std::chrono::steady_clock::time_point;

    CommandRecording(std::size_t window, Instant now);

    // Empties the recording; the cap counts from `now`.
    void begin(Instant now);
    // Empties the recording and forgets the voice heard; silence counts from `now`.
    void listen_from(Instant now);

    // Appends the block, then: above the threshold the voice is heard now; else, after some
    // voice, more than 1.5 s since it ends the recording by silence; failing that, more than
    // 10 s since begin() ends it by the cap. One poll ends a recording once.
    RecordingStep step(std::span<const float> block, float threshold, Instant now);

    // More than 10 s since begin().
    bool cap_passed(Instant now) const;

    const std::vector<float>& samples() const noexcept { return samples_; }
    bool voice_heard() const noexcept { return voice_heard_; }

private:
    std::size_t window_;
    std::vector<float> samples_;
    Instant started_;
    Instant last_voice_;
    bool voice_heard_ = false;
};

// The console lines and developer-console entries of a step, written by `component`
// ("WakeWordService", "AudioRecorder"). `level_in_line` adds the level to the voice line.
void report_recording_step(const shell::AppHandle& app, std::string_view component,
                           const RecordingStep& step, bool level_in_line);

}  // namespace vh::voice
