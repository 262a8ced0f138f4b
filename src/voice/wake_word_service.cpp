#include "voice/wake_word_service.hpp"

#include <condition_variable>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app_state.hpp"
#include "control/interrupt_engine.hpp"
#include "core/never_destroyed.hpp"
#include "dev_log.hpp"
#include "diag/diag.hpp"
#include "halvex_runtime.hpp"
#include "ipc/assistant_events.hpp"
#include "paths.hpp"
#include "platform/system.hpp"
#include "rt/threads.hpp"
#include "text/numbers.hpp"
#include "voice/listener_core.hpp"
#include "voice/microphone_input.hpp"
#include "voice/tts.hpp"
#include "voice/voice_activity.hpp"
#include "voice/wav_file.hpp"

namespace vh::voice {
namespace {

// How many listening threads run, for tests that must not leave one behind.
struct LiveListeners {
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;
};

LiveListeners& live_listeners() { return never_destroyed<LiveListeners>(); }

class LiveListener {
public:
    LiveListener() {
        std::lock_guard lock(live_listeners().mutex);
        ++live_listeners().count;
    }
    ~LiveListener() {
        {
            std::lock_guard lock(live_listeners().mutex);
            --live_listeners().count;
        }
        live_listeners().changed.notify_all();
    }
    LiveListener(const LiveListener&) = delete;
    LiveListener& operator=(const LiveListener&) = delete;
};

void default_hand_off(const shell::AppHandle& app, const std::filesystem::path& wav) {
    (void)halvex_runtime::HalvexRuntime::handle_trigger(app, wav.string());
}

}  // namespace

Result<std::filesystem::path> recording_file(const platform::Env& env) {
    const auto folder = platform::data_folder(env);
    if (!folder) return err("no data folder: LOCALAPPDATA, XDG_DATA_HOME and HOME are unset");
    std::filesystem::path file = *folder / paths::kRecordingFile;
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) return err(file.parent_path().string() + ": " + error.message());
    return file;
}

struct WakeWordService::Shared {
    Shared(shell::AppHandle handle, HandOff given) : app(std::move(handle)), hand_off(std::move(given)) {}

    shell::AppHandle app;
    HandOff hand_off;
    std::atomic<bool> running{false};
};

namespace {

// One listening thread: everything it needs, and the steps of its loop.
class Listener {
public:
    Listener(const shell::AppHandle& app, const WakeWordService::HandOff& hand_off,
             const std::atomic<bool>& running)
        : app_(app), hand_off_(hand_off), running_(running) {}

    void run() {
        // Stopped before this thread was first scheduled (the program ended at once): nothing
        // to open.
        if (!running_.load()) return;
        diag::out("WakeWordService: Using energy-threshold VAD wakeup (OpenWakeWord disabled).");
        const auto& platform = app_.platform();
        if (!platform.clock) {
            diag::err("WakeWordService error: No clock to pace the microphone.");
            return;
        }
        clock_ = platform.clock.get();
        microphone_ = platform.microphone.get();
        if (!open()) return;
        state_ = app_.state<app_state::AppState>();
        if (!state_ || !state_->voice_state) {
            diag::err("WakeWordService error: The application state is not registered.");
            microphone_->close();
            return;
        }
        ListenerCore core(format_, clock_->steady_now());
        const std::size_t frames = frames_in(format_, kListenerPoll);
        while (running_.load()) {
            auto block = microphone_->read(frames);
            if (!block) {
                diag::err("WakeWordService stream error: " + block.error());
                clock_->sleep_for(kListenerPoll);
                continue;
            }
            if (block->empty()) continue;
            const VoiceState voice = read_voice_state(*state_->voice_state);
            const float threshold = read_sensitivity(state_.get()).threshold;
            const ListenerStep step = core.poll(clock_->steady_now(), *block, voice, threshold,
                                                tts::is_speaking());
            if (!act(step, voice, core)) break;
        }
        microphone_->close();
    }

private:
    // Start-up: the device, its format, the stream.
    bool open() {
        const OpenedInput opened =
            open_default_input(microphone_, [](const platform::AudioFormat& format) {
                diag::out("WakeWordService: Microphone connected. Sample Rate: " +
                          std::to_string(format.sample_rate) +
                          ", Channels: " + std::to_string(format.channels) +
                          ", Format: " + std::string(platform::sample_format_name(format.format)));
            });
        switch (opened.problem) {
            case InputProblem::None: break;
            case InputProblem::NoDevice:
                diag::err("WakeWordService error: No input audio device found.");
                return false;
            case InputProblem::Configuration:
                diag::err("WakeWordService error: Default input config failed: " + opened.error);
                return false;
            case InputProblem::Open:
                diag::err("WakeWordService error: Build input stream failed: " + opened.error);
                return false;
        }
        format_ = *opened.format;
        diag::out("WakeWordService: Microphone stream running.");
        return true;
    }

    // False when the thread must end.
    bool act(const ListenerStep& step, VoiceState voice, const ListenerCore& core) {
        switch (step.action) {
            case ListenerAction::Nothing:
                report_recording_step(app_, "WakeWordService", step.recording, true);
                return true;
            case ListenerAction::Wake: wake(step, voice); return true;
            case ListenerAction::StartRecording:
                diag::out("WakeWordService: TTS finished. Recording user command...");
                dev_log::log_dev_event(app_, "Voice", "info",
                                       "Recording active. Listening for command...");
                return true;
            case ListenerAction::HandOff:
                report_recording_step(app_, "WakeWordService", step.recording, true);
                return hand_off(core);
        }
        return true;
    }

    void wake(const ListenerStep& step, VoiceState voice) {
        diag::out("WakeWordService: VAD threshold wakeup triggered (RMS: " +
                  text::format_fixed(step.level, 3) + ", State: " +
                  std::string(voice_state_name(voice)) +
                  ", Thresh: " + text::format_fixed(step.limit, 3) + ").");
        diag::out("WakeWordService: WAKING UP / INTERRUPTING. Activating command recording...");
        control::interrupt_on_wakeword(app_);
        if (state_->planner) state_->planner->goal_manager.cancel_goal();
        (void)tts::speak("Yes?");
        dev_log::log_dev_event(app_, "Wake Word", "info", "Wake word detection triggered pipeline.");
        dev_log::log_dev_event(app_, "Voice", "info",
                               "Playing wake word confirmation tone (TTS Prompt 'Yes?')");
    }

    // The recording written as 16 kHz mono and handed to its own thread. A recording that
    // cannot be written is dropped: handing off would run the previous command again.
    bool hand_off(const ListenerCore& core) {
        const std::vector<float> mono =
            resample_mono(core.recording(), format_.channels, format_.sample_rate, kRecordingRate);
        Result<std::filesystem::path> file = err("no environment");
        if (app_.platform().env) file = recording_file(*app_.platform().env);
        Result<void> saved = file ? save_wav_file(*file, mono) : Result<void>(err(file.error()));
        if (!saved) {
            diag::err("WakeWordService error saving WAV: " + saved.error());
            if (set_voice_state_if(*state_->voice_state, VoiceState::Listening, VoiceState::Idle)) {
                ipc::emit_voice_state(app_, VoiceState::Idle, "", "");
            }
            return true;
        }
        set_voice_state(*state_->voice_state, VoiceState::Processing);
        auto started = rt::start_thread(
            "vh-utterance", [app = app_, hand_off = hand_off_, wav = *file] { hand_off(app, wav); });
        if (!started) {
            diag::err("WakeWordService error: Could not start the command's thread: " +
                      started.error());
            return false;
        }
        return true;
    }

    shell::AppHandle app_;
    WakeWordService::HandOff hand_off_;
    const std::atomic<bool>& running_;
    platform::Clock* clock_ = nullptr;
    platform::Microphone* microphone_ = nullptr;
    platform::AudioFormat format_;
    std::shared_ptr<app_state::AppState> state_;
};

}  // namespace

WakeWordService::WakeWordService(shell::AppHandle app, HandOff hand_off)
    : shared_(std::make_shared<Shared>(std::move(app), hand_off ? std::move(hand_off)
                                                                : HandOff(default_hand_off))) {}

WakeWordService::~WakeWordService() { stop(); }

Result<void> WakeWordService::start() {
    if (shared_->running.exchange(true)) return ok();
    diag::out("WakeWordService: Initializing audio device...");
    // Counted from here, so a test that waits right after start() waits for this thread too.
    auto live = std::make_shared<LiveListener>();
    auto started = rt::start_thread("vh-wakeword", [shared = shared_, live] {
        Listener(shared->app, shared->hand_off, shared->running).run();
    });
    if (!started) {
        shared_->running.store(false);
        return err(started.error());
    }
    return ok();
}

void WakeWordService::stop() { shared_->running.store(false); }

bool WakeWordService::is_running() const noexcept { return shared_->running.load(); }

bool WakeWordService::wait_for_listeners_to_end(std::chrono::milliseconds limit) {
    std::unique_lock lock(live_listeners().mutex);
    return live_listeners().changed.wait_for(lock, limit, [] { return live_listeners().count == 0; });
}

}  // namespace vh::voice
