// One spoken command from the microphone to the reply, through the program's own state: the
// wake-word listener hears a tone, says "Yes?", records "open notepad" said by espeak-ng, writes
// it as bin/input.wav, and the voice runtime has the local recognizer transcribe it, starts
// Notepad on the fake desktop and speaks the reply. Skipped without espeak-ng, sox or the
// PocketSphinx model.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "app_state.hpp"
#include "pipeline/reply_threads.hpp"
#include "platform/fake/fake_platform.hpp"
#include "platform/linux/pocketsphinx_recognizer.hpp"
#include "platform/linux/system_clock.hpp"
#include "platform/sound_codec.hpp"
#include "shell/app.hpp"
#include "shell/headless/headless_backend.hpp"
#include "shell/headless/recording_backend.hpp"
#include "support/diag_capture.hpp"
#include "support/fake_command_services.hpp"
#include "support/fake_speech.hpp"
#include "support/speech_clip.hpp"
#include "support/temp_dir.hpp"
#include "voice/voice_state.hpp"
#include "voice/wake_word_service.hpp"

namespace vh::voice {
namespace {

using namespace std::chrono_literals;
using platform::fake::AppsCall;
using ::testing::Contains;
using ::testing::HasSubstr;

constexpr int kRate = 48000;
constexpr int kChannels = 2;

// The microphone's sound, 48 kHz stereo: a quiet room with a fixed-seed noise floor, a short
// loud tone that wakes the listener, a pause while "Yes?" is said, the command, and the room
// again while the listener waits for the silence that ends the recording.
test::SpeechClipOptions room() {
    test::SpeechClipOptions options;
    options.voice = "en-us";
    options.sample_rate = kRate;
    options.channels = kChannels;
    options.noise_floor = 0.002;
    options.seed = 24;
    options.lead_seconds = 0.5;
    options.tail_seconds = 0.3;
    return options;
}

std::vector<float> tone(double seconds, double hertz, float amplitude) {
    const auto frames = static_cast<std::size_t>(std::lround(seconds * kRate));
    std::vector<float> samples;
    samples.reserve(frames * kChannels);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        const double phase = 2.0 * std::numbers::pi * hertz * static_cast<double>(frame) / kRate;
        const auto value = static_cast<float>(amplitude * std::sin(phase));
        samples.insert(samples.end(), kChannels, value);
    }
    return samples;
}

// The program's state on the fake desktop (a started program is seen running), in a temporary
// data folder without whisper-cli, with real time, a 48 kHz stereo microphone read in real time
// and the real local recognizer; managed by an application that records its events.
class SpokenCommand : public ::testing::Test {
protected:
    void SetUp() override {
        const auto model = platform::installed_pocketsphinx_model();
        if (!model || !test::speech_tools_available()) {
            GTEST_SKIP() << "no PocketSphinx model, or no espeak-ng and sox";
        }
        fakes.env->set("LOCALAPPDATA", (folder / "local").string());
        fakes.env->set("HOME", folder.path().string());
        fakes.apps->keep_started_running();
        platform::Platform platform = fakes.platform();
        platform.clock = std::make_shared<platform::SystemClock>();
        microphone->paced_by(platform.clock);
        platform.microphone = microphone;
        platform.recognizer = std::make_shared<platform::PocketSphinxRecognizer>(*model);

        app_state::AppStateOptions options;
        options.platform = platform;
        auto built = app_state::build_app_state(options);
        if (!built) throw std::runtime_error(built.error());
        state = std::move(*built);
        auto managed = shell::Builder(platform, shell::headless::recording_backend())
                           .manage(state)
                           .build(*shell::build_context());
        if (!managed) throw std::runtime_error(managed.error());
        app = std::move(*managed);
    }

    void TearDown() override {
        if (service) service->stop();
        EXPECT_TRUE(WakeWordService::wait_for_listeners_to_end(10s));
        pipeline::wait_for_reply_threads();
    }

    // The voice-state events so far, as (state, transcript, message).
    std::vector<std::vector<std::string>> voice_events() const {
        std::vector<std::vector<std::string>> out;
        for (const auto& event : shell::headless::recorded_emits(app->handle())) {
            if (event.name != "voice-state-change") continue;
            out.push_back({event.payload["state"].get<std::string>(),
                           event.payload["transcript"].get<std::string>(),
                           event.payload["message"].get<std::string>()});
        }
        return out;
    }
    std::vector<std::string> replies() const {
        std::vector<std::string> out;
        for (const auto& event : shell::headless::recorded_emits(app->handle())) {
            if (event.name == "dialogue-event" &&
                event.payload["sender"].get<std::string>() == "Vorn") {
                out.push_back(event.payload["message"].get<std::string>());
            }
        }
        return out;
    }
    // True once the run has spoken its reply and gone back to Idle.
    bool back_to_idle_after_the_reply() const {
        const auto events = voice_events();
        const auto speaking = std::find_if(events.begin(), events.end(), [](const auto& event) {
            return event[0] == "speaking";
        });
        if (speaking == events.end()) return false;
        return std::any_of(speaking + 1, events.end(),
                           [](const auto& event) { return event[0] == "idle"; }) &&
               read_voice_state(*state->voice_state) == VoiceState::Idle;
    }

    test::DiagCapture capture;
    test::TempDir folder;
    platform::fake::FakePlatform fakes = platform::fake::make_fake_platform();
    std::shared_ptr<platform::fake::FakeMicrophone> microphone =
        std::make_shared<platform::fake::FakeMicrophone>(
            *fakes.clock, platform::AudioFormat{kRate, kChannels, platform::SampleFormat::I16});
    std::shared_ptr<app_state::AppState> state;
    std::unique_ptr<shell::App> app;
    test::FakeSpeech speech;
    std::unique_ptr<WakeWordService> service;
};

TEST_F(SpokenCommand, OpenNotepadFromTheMicrophoneToTheReply) {
    auto command = test::speech_clip("open notepad", room());
    ASSERT_TRUE(command) << command.error();
    const std::vector<float> before = test::noise_clip(0.5, room()).samples;
    const std::vector<float> wake = tone(0.3, 440.0, 0.2F);
    std::vector<float> after = test::noise_clip(1.0, room()).samples;
    after.insert(after.end(), command->samples.begin(), command->samples.end());
    const std::vector<float> room_after = test::noise_clip(2.5, room()).samples;
    after.insert(after.end(), room_after.begin(), room_after.end());
    microphone->push_samples(before);
    microphone->push_samples(wake);
    microphone->push_samples(after);

    // "Yes?" lasts until the tone has passed, as the spoken word would.
    speech.hold();
    service = std::make_unique<WakeWordService>(app->handle());
    ASSERT_TRUE(service->start());
    ASSERT_TRUE(speech.wait_for_sentences(1));
    ASSERT_TRUE(test::wait_until([&] { return microphone->samples_left() <= after.size(); }));
    speech.release();
    ASSERT_TRUE(test::wait_until([&] { return back_to_idle_after_the_reply(); }, 30s))
        << testing::PrintToString(voice_events()) << "\n"
        << testing::PrintToString(capture.out_lines());

    const auto said = speech.sentences();
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.front(), "Yes?");
    EXPECT_THAT(voice_events(),
                Contains(std::vector<std::string>{"processing", "open notepad",
                                                  "Executing command..."}));
    EXPECT_THAT(fakes.apps->calls_of(AppsCall::Kind::Start), Contains(HasSubstr("notepad")));
    const auto answered = replies();
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_THAT(answered[0], HasSubstr("notepad"));
    const std::vector<std::string> after_prompt(said.begin() + 1, said.end());
    EXPECT_EQ(after_prompt, test::sentences_of(answered));

    auto recording = recording_file(*fakes.env);
    ASSERT_TRUE(recording) << recording.error();
    const auto written = platform::decode_sound_file(recording->string());
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(written->sample_rate, 16000);
    EXPECT_EQ(written->channels, 1);
}

}  // namespace
}  // namespace vh::voice
