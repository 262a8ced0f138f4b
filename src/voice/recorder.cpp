#include "voice/recorder.hpp"

#include <string>
#include <vector>

#include "app_state.hpp"
#include "dev_log.hpp"
#include "diag/diag.hpp"
#include "ipc/assistant_events.hpp"
#include "text/numbers.hpp"
#include "voice/command_recording.hpp"
#include "voice/microphone_input.hpp"
#include "voice/voice_activity.hpp"
#include "voice/wav_file.hpp"

namespace vh::voice {
namespace {

// Clears the recording flag however the call ends.
class FlagClear {
public:
    explicit FlagClear(std::atomic<bool>& flag) : flag_(flag) {}
    ~FlagClear() { flag_.store(false); }
    FlagClear(const FlagClear&) = delete;
    FlagClear& operator=(const FlagClear&) = delete;

private:
    std::atomic<bool>& flag_;
};

Result<platform::AudioFormat> open_input(platform::Microphone* microphone) {
    OpenedInput opened = open_default_input(microphone);
    switch (opened.problem) {
        case InputProblem::None: return *opened.format;
        case InputProblem::NoDevice: return err("No input audio device found");
        case InputProblem::Configuration: return err(std::move(opened.error));
        case InputProblem::Open: return err("Failed to build input stream: " + opened.error);
    }
    return err("No input audio device found");
}

// Polls until silence after voice, the cap or stop(); the samples captured.
std::vector<float> record(platform::Microphone& microphone, platform::Clock& clock,
                          const platform::AudioFormat& format, float threshold,
                          const std::atomic<bool>& recording, const shell::AppHandle& app) {
    CommandRecording command(activity_window(format.sample_rate, format.channels),
                             clock.steady_now());
    const std::size_t frames = frames_in(format, kRecorderPoll);
    while (recording.load()) {
        auto block = microphone.read(frames);
        if (!block) {
            diag::err("AudioRecorder stream error: " + block.error());
            clock.sleep_for(kRecorderPoll);
            block = std::vector<float>{};
        }
        const auto now = clock.steady_now();
        if (command.samples().empty() && block->empty()) {
            if (command.cap_passed(now)) break;
            continue;
        }
        const RecordingStep step = command.step(*block, threshold, now);
        report_recording_step(app, "AudioRecorder", step, false);
        if (step.end != RecordingEnd::None) break;
    }
    return command.samples();
}

}  // namespace

Result<void> AudioRecorder::record_to_file(const std::filesystem::path& path,
                                           const shell::AppHandle& app) {
    if (recording_.exchange(true)) return err("Already recording");
    const FlagClear clear(recording_);
    const auto& platform = app.platform();
    auto format = open_input(platform.microphone.get());
    if (!format) return err(format.error());
    if (!platform.clock) {
        platform.microphone->close();
        return err("No clock to pace the microphone");
    }

    const auto state = app.state<app_state::AppState>();
    const Sensitivity sensitivity = read_sensitivity(state.get());
    const std::string threshold = text::format_fixed(sensitivity.threshold, 4);
    const std::string value = text::format_fixed(sensitivity.value, 2);
    diag::out("AudioRecorder: Recording command with VAD. Dynamic threshold: " + threshold +
              " (sensitivity: " + value + ")");
    dev_log::log_dev_event(app, "Voice", "info",
                           "Recording active. Dynamic VAD threshold: " + threshold +
                               " (sensitivity: " + value + ")");
    ipc::emit_voice_state(app, VoiceState::Listening, "", "Listening for command...");

    const std::vector<float> samples = record(*platform.microphone, *platform.clock, *format,
                                              sensitivity.threshold, recording_, app);
    platform.microphone->close();
    if (samples.empty()) return err("No audio captured");
    return save_wav_file(
        path, resample_mono(samples, format->channels, format->sample_rate, kRecordingRate));
}

}  // namespace vh::voice
