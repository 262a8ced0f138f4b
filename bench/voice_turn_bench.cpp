// One spoken turn from the end of the command to the first sound of the reply, over the
// program's own state on the fake desktop (fake volume keys): a recording of "volume up" said by
// espeak-ng over a noise floor, with the 1.6 s of trailing floor the listener leaves in it, is
// bin/input.wav; the voice runtime runs it on a plain thread, as the listener hands it off, with
// the real PocketSphinx recognizer; the reply is spoken by the real speech output with the
// espeak-ng voice into a channel that notes when each sound starts, its playback wait on a clock
// that does not wait.
// - voice_turn_warm: hand-off until the reply's first play_wav, decoder already loaded;
// - voice_turn_cold: the same for a first turn, the decoder loaded inside it.
// Counters: the recognizer's time (the turn's whisper_latency) and the first sentence's
// synthesis. Endpointing is not in the figure: the listener hands off only after more than
// 1.5 s of silence, seen at a poll at most 80 ms later; that fixed cost is reported beside it.
// - recording_write: resample_mono and save_wav_file of 10 s of 48 kHz stereo.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app_state.hpp"
#include "bench_support.hpp"
#include "diag/diag.hpp"
#include "halvex_runtime.hpp"
#include "pipeline/reply_threads.hpp"
#include "platform/fake/fake_platform.hpp"
#include "platform/files.hpp"
#include "platform/linux/espeak_speech.hpp"
#include "platform/linux/pocketsphinx_recognizer.hpp"
#include "platform/linux/process_runner.hpp"
#include "platform/linux/system_clock.hpp"
#include "shell/app.hpp"
#include "shell/headless/headless_backend.hpp"
#include "shell/headless/recording_backend.hpp"
#include "speech_timing.hpp"
#include "support/speech_clip.hpp"
#include "voice/speech_services.hpp"
#include "voice/tts.hpp"
#include "voice/voice_state.hpp"
#include "voice/wake_word_service.hpp"
#include "voice/wav_file.hpp"

namespace {

using SteadyClock = std::chrono::steady_clock;
using Millis = std::chrono::duration<double, std::milli>;

// The fixed endpointing cost ahead of every hand-off.
constexpr double kSilenceToStopMs = 1500.0;
constexpr double kPollMs = 80.0;

// The system voice, noting how long each synthesis took.
class TimedSpeech final : public vh::platform::FallbackSpeech {
public:
    vh::Result<std::vector<std::uint8_t>> synthesize_ssml(std::string_view ssml) override {
        const auto start = SteadyClock::now();
        auto wav = voice_.synthesize_ssml(ssml);
        const Millis took = SteadyClock::now() - start;
        std::lock_guard lock(mutex_);
        times_.push_back(took.count());
        return wav;
    }
    double first_ms() {
        std::lock_guard lock(mutex_);
        return times_.empty() ? 0.0 : times_.front();
    }
    void clear() {
        std::lock_guard lock(mutex_);
        times_.clear();
    }

private:
    vh::platform::EspeakSpeech voice_;
    std::mutex mutex_;
    std::vector<double> times_;
};

// The installed recognizer, replaced by a fresh one (decoder not loaded) on reset().
class ReloadableRecognizer final : public vh::platform::SpeechRecognizer {
public:
    explicit ReloadableRecognizer(vh::platform::PocketSphinxModel model)
        : model_(std::move(model)) {
        reset();
    }
    void reset() { inner_ = std::make_shared<vh::platform::PocketSphinxRecognizer>(model_); }
    vh::Result<std::string> transcribe(const std::filesystem::path& wav,
                                       std::span<const std::string> phrases) override {
        return inner_->transcribe(wav, phrases);
    }

private:
    vh::platform::PocketSphinxModel model_;
    std::shared_ptr<vh::platform::PocketSphinxRecognizer> inner_;
};

// The program's state in a temporary data folder on the fake desktop, managed by an
// application that records its events, with the recording written and the speech installed.
struct Turn {
    explicit Turn(const vh::platform::PocketSphinxModel& model)
        : recognizer(std::make_shared<ReloadableRecognizer>(model)) {
        // The speech output finds its settings through the process's data folder.
        ::setenv("LOCALAPPDATA", folder.path().c_str(), 1);
        fakes.env->set("LOCALAPPDATA", folder.path().string());
        fakes.env->set("HOME", folder.path().string());
        vh::platform::Platform platform = fakes.platform();
        platform.clock = std::make_shared<vh::platform::SystemClock>();
        platform.recognizer = recognizer;
        vh::app_state::AppStateOptions options;
        options.platform = platform;
        auto built = vh::app_state::build_app_state(options);
        if (!built) throw std::runtime_error(built.error());
        state = std::move(*built);
        auto managed = vh::shell::Builder(platform, vh::shell::headless::recording_backend())
                           .manage(state)
                           .build(*vh::shell::build_context());
        if (!managed) throw std::runtime_error(managed.error());
        app = std::move(*managed);

        vh::test::SpeechClipOptions clip;
        clip.tail_seconds = 1.6;
        auto said = vh::test::speech_clip("volume up", clip);
        if (!said) throw std::runtime_error(said.error());
        wav = vh::voice::recording_file(*fakes.env).value();
        if (auto written = vh::test::write_clip(*said, wav); !written) {
            throw std::runtime_error(written.error());
        }

        vh::platform::Platform speaking = platform;
        speaking.process_runner = std::make_shared<vh::platform::LinuxProcessRunner>();
        speaking.speech = synthesis;
        speaking.sound_out = sound;
        speaking.clock = playback;
        vh::voice::install_program_speech(speaking);
    }
    ~Turn() {
        vh::pipeline::wait_for_reply_threads();
        vh::voice::uninstall_program_speech();
    }

    // One hand-off on a plain thread; the time until the reply's first sound. The run and its
    // reply have ended on return.
    SteadyClock::duration run(benchmark::State& bench) {
        sound->clear();
        synthesis->clear();
        vh::voice::set_voice_state(*state->voice_state, vh::voice::VoiceState::Processing);
        const auto start = SteadyClock::now();
        vh::Result<void> ran = vh::ok();
        std::thread hand_off([&] {
            ran = vh::halvex_runtime::HalvexRuntime::handle_trigger(app->handle(), wav.string());
            if (!ran) (void)sound->play_wav({});  // ends the wait below
        });
        const auto first_sound = sound->wait_play(0);
        hand_off.join();
        if (!ran) bench.SkipWithError(ran.error().c_str());
        vh::pipeline::wait_for_reply_threads();
        (void)vh::voice::tts::wait_until_silent(SteadyClock::now() + std::chrono::seconds(30));
        return first_sound - start;
    }

    // The recognizer's time of the last turn, as the turn reported it.
    double whisper_latency_ms() const {
        double latest = 0.0;
        for (const auto& event : vh::shell::headless::recorded_emits(app->handle())) {
            if (event.name == "dev-perf") latest = event.payload["whisper_latency"].get<double>();
        }
        return latest;
    }
    // The last words the dialogue shows from `sender` ("User": as heard; "Vorn": the reply).
    std::string last_said(std::string_view sender) const {
        std::string latest;
        for (const auto& event : vh::shell::headless::recorded_emits(app->handle())) {
            if (event.name == "dialogue-event" && event.payload["sender"] == sender) {
                latest = event.payload["message"].get<std::string>();
            }
        }
        return latest;
    }

    vh::platform::TempDir folder = vh::platform::make_private_temp_dir("voice_turn_bench_").value();
    vh::platform::fake::FakePlatform fakes = vh::platform::fake::make_fake_platform();
    std::shared_ptr<ReloadableRecognizer> recognizer;
    std::shared_ptr<TimedSpeech> synthesis = std::make_shared<TimedSpeech>();
    std::shared_ptr<vh::bench::MarkingSoundOut> sound =
        std::make_shared<vh::bench::MarkingSoundOut>();
    std::shared_ptr<vh::bench::InstantClock> playback = std::make_shared<vh::bench::InstantClock>();
    std::shared_ptr<vh::app_state::AppState> state;
    std::unique_ptr<vh::shell::App> app;
    std::filesystem::path wav;
};

std::optional<vh::platform::PocketSphinxModel> model_or_skip(benchmark::State& bench) {
    auto model = vh::platform::installed_pocketsphinx_model();
    if (!model) bench.SkipWithError("the PocketSphinx model is not installed");
    if (!vh::test::speech_tools_available()) bench.SkipWithError("espeak-ng or sox is missing");
    if (!model || !vh::test::speech_tools_available()) return std::nullopt;
    return model;
}

void bm_voice_turn(benchmark::State& bench, bool cold) {
    const auto model = model_or_skip(bench);
    if (!model) return;
    // The program's console lines would bury the figures.
    const auto previous = vh::diag::set_sink([](vh::diag::Stream, std::string_view) {});
    Turn turn(*model);
    // A warm turn finds the decoder loaded by an earlier one.
    if (!cold) (void)turn.run(bench);
    double recognizer_ms = 0.0;
    double synthesis_ms = 0.0;
    for (auto _ : bench) {
        if (cold) turn.recognizer->reset();
        const Millis took = turn.run(bench);
        bench.SetIterationTime(took.count() / 1000.0);
        recognizer_ms += turn.whisper_latency_ms();
        synthesis_ms += turn.synthesis->first_ms();
        if (turn.last_said("User") != "volume up") {
            bench.SkipWithError(("heard '" + turn.last_said("User") + "'").c_str());
            break;
        }
    }
    vh::diag::set_sink(previous);
    bench.SetLabel("reply: " + turn.last_said("Vorn"));
    const auto turns = static_cast<double>(bench.iterations());
    bench.counters["recognizer_ms"] = recognizer_ms / turns;
    bench.counters["first_synthesis_ms"] = synthesis_ms / turns;
    bench.counters["endpointing_ms"] = kSilenceToStopMs;
    bench.counters["endpointing_poll_max_ms"] = kPollMs;
}

void bm_voice_turn_warm(benchmark::State& bench) { bm_voice_turn(bench, false); }
void bm_voice_turn_cold(benchmark::State& bench) { bm_voice_turn(bench, true); }

// 10 s of 48 kHz stereo, as the listener captures a long command, brought to 16 kHz mono and
// written as bin/input.wav.
void bm_recording_write(benchmark::State& bench) {
    constexpr int kRate = 48000;
    std::vector<float> captured(static_cast<std::size_t>(kRate) * 2 * 10);
    for (std::size_t i = 0; i < captured.size(); ++i) {
        captured[i] = 0.3F * static_cast<float>(std::sin(static_cast<double>(i / 2) * 0.0576));
    }
    const auto folder = vh::platform::make_private_temp_dir("voice_turn_bench_").value();
    const std::filesystem::path wav = folder.path() / "input.wav";
    for (auto _ : bench) {
        const auto mono =
            vh::voice::resample_mono(captured, 2, kRate, vh::voice::kRecordingRate);
        if (auto saved = vh::voice::save_wav_file(wav, mono); !saved) {
            bench.SkipWithError(saved.error().c_str());
            break;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    return vh::bench::run_main(argc, argv, [] {
        auto* warm = benchmark::RegisterBenchmark("voice_turn_warm", bm_voice_turn_warm);
        warm->UseManualTime();
        vh::bench::report_median(warm);
        auto* cold = benchmark::RegisterBenchmark("voice_turn_cold", bm_voice_turn_cold);
        cold->UseManualTime()->Iterations(vh::bench::small_only() ? 1 : 5);
        vh::bench::report_median(cold);
        vh::bench::report_median(
            benchmark::RegisterBenchmark("recording_write", bm_recording_write));
    });
}
