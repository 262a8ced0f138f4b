#include "voice/command_recording.hpp"

#include <string>

#include "dev_log.hpp"
#include "diag/diag.hpp"
#include "text/numbers.hpp"
#include "voice/voice_activity.hpp"

namespace vh::voice {

CommandRecording::CommandRecording(std::size_t window, Instant now)
    : window_(window), started_(now), last_voice_(now) {}

void CommandRecording::begin(Instant now) {
    samples_.clear();
    started_ = now;
}

void CommandRecording::listen_from(Instant now) {
    samples_.clear();
    last_voice_ = now;
    voice_heard_ = false;
}

RecordingStep CommandRecording::step(std::span<const float> block, float threshold,
                                     Instant now) {
    samples_.insert(samples_.end(), block.begin(), block.end());
    RecordingStep result;
    result.level = tail_rms(samples_, window_);
    if (result.level > threshold) {
        last_voice_ = now;
        result.voice_started = !voice_heard_;
        voice_heard_ = true;
    } else if (voice_heard_ && now - last_voice_ > kSilenceToStop) {
        result.end = RecordingEnd::Silence;
        return result;
    }
    if (cap_passed(now)) result.end = RecordingEnd::Cap;
    return result;
}

bool CommandRecording::cap_passed(Instant now) const { return now - started_ > kRecordingCap; }

void report_recording_step(const shell::AppHandle& app, std::string_view component,
                           const RecordingStep& step, bool level_in_line) {
    const std::string who(component);
    if (step.voice_started) {
        diag::out(who + ": Voice activity detected" +
                  (level_in_line ? " (RMS: " + text::format_fixed(step.level, 4) + ")." : "."));
        dev_log::log_dev_event(app, "Voice", "info",
                               "Voice activity detected (RMS crossed VAD threshold).");
    }
    if (step.end == RecordingEnd::Silence) {
        diag::out(who + ": Silence detected. Stopping recording.");
        dev_log::log_dev_event(app, "Voice", "info",
                               "Silence detected. Stopping microphone recording.");
    } else if (step.end == RecordingEnd::Cap) {
        diag::out(who + ": Max recording duration reached.");
        dev_log::log_dev_event(app, "Voice", "warn", "Max recording duration (10s) reached.");
    }
}

}  // namespace vh::voice
