#pragma once
// What the wake-word listener decides at each poll, apart from the microphone, the threads and
// the rest of the assistant, so every timing rule can be run on a virtual clock. The listener
// hands it each poll's time, the block of samples captured since the last poll, the voice
// state, the wake threshold T and whether speech output is speaking; it answers what to do.
//
// In Idle, Processing and Speaking it watches: a block whose level passes the wake limit (T,
// or max(T, 0.035) while the assistant speaks) wakes it. After a wake-up the state is
// Listening and "Yes?" is being spoken: blocks are dropped until speech output falls silent,
// then recording starts (that poll's block dropped too). While recording, the command ends by
// silence or by the cap (command_recording.hpp) and is handed off.

#include <cstddef>
#include <span>
#include <vector>

#include "platform/sound.hpp"
#include "voice/command_recording.hpp"
#include "voice/voice_state.hpp"

namespace vh::voice {

enum class ListenerAction {
    Nothing,
    Wake,            // interrupt, cancel the goal, say "Yes?"
    StartRecording,  // "Yes?" has been spoken; the recording begins
    HandOff,         // the command is recorded: recording() holds it
};

struct ListenerStep {
    ListenerAction action = ListenerAction::Nothing;
    // At a wake-up: the block's level and the limit it passed.
    float level = 0.0F;
    float limit = 0.0F;
    // While recording: what the recording rules saw at this poll.
    RecordingStep recording;
};

class ListenerCore {
public:
    using Instant = CommandRecording::Instant;

    // The device's format (for the window) and the time the loop starts: until a wake-up both
    // the recording's start and its last voice are that time.
    ListenerCore(platform::AudioFormat format, Instant now);

    ListenerStep poll(Instant now, std::span<const float> block, VoiceState state,
                      float threshold, bool speech_speaking);

    // The samples of the command being (or last) recorded, interleaved as captured.
    const std::vector<float>& recording() const noexcept { return recording_.samples(); }
    bool waiting_for_prompt() const noexcept { return prompt_; }
    std::size_t window() const noexcept { return window_; }

private:
    std::size_t window_;
    CommandRecording recording_;
    bool prompt_ = false;
};

}  // namespace vh::voice
