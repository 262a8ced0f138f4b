#include "voice/listener_core.hpp"

#include "voice/voice_activity.hpp"

namespace vh::voice {

ListenerCore::ListenerCore(platform::AudioFormat format, Instant now)
    : window_(activity_window(format.sample_rate, format.channels)), recording_(window_, now) {}

ListenerStep ListenerCore::poll(Instant now, std::span<const float> block, VoiceState state,
                                float threshold, bool speech_speaking) {
    ListenerStep step;
    if (state != VoiceState::Listening) {
        step.level = rms(block);
        step.limit = wake_limit(threshold, state == VoiceState::Speaking || speech_speaking);
        if (step.level > step.limit) {
            step.action = ListenerAction::Wake;
            recording_.begin(now);
            prompt_ = true;
        }
        return step;
    }
    if (prompt_) {
        if (speech_speaking) return step;
        recording_.listen_from(now);
        prompt_ = false;
        step.action = ListenerAction::StartRecording;
        return step;
    }
    step.recording = recording_.step(block, threshold, now);
    if (step.recording.end != RecordingEnd::None) step.action = ListenerAction::HandOff;
    return step;
}

}  // namespace vh::voice
