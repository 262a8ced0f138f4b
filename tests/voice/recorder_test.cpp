#include "voice/recorder.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "app_state.hpp"
#include "database/store_fixture.hpp"
#include "platform/fake/fake_platform.hpp"
#include "shell/app.hpp"
#include "shell/headless/headless_backend.hpp"
#include "shell/headless/recording_backend.hpp"
#include "support/diag_capture.hpp"
#include "support/temp_dir.hpp"
#include "voice/wav_file.hpp"

namespace vh::voice {
namespace {

using namespace std::chrono_literals;

constexpr auto kWait = 10s;
constexpr std::size_t kPoll = 1600;  // 100 ms at 16 kHz mono

std::vector<float> level(float value, std::size_t polls) {
    return std::vector<float>(polls * kPoll, value);
}

// A recorder over a managed state with a store (sensitivity 0.75) and the fake microphone,
// plugged in, on the fake clock.
class AudioRecorderTest : public ::testing::Test {
protected:
    AudioRecorderTest() {
        fakes.microphone->set_no_device(false);
        state->db = std::make_shared<Guarded<database::Database>>(store.open());
        auto built = shell::Builder(fakes.platform(), shell::headless::recording_backend())
                         .manage(state)
                         .build(*shell::build_context());
        if (!built) throw std::runtime_error(built.error());
        app = std::move(*built);
    }

    ~AudioRecorderTest() override { fakes.microphone->hold_at_end(false); }

    Result<void> record() { return recorder.record_to_file(file, app->handle()); }

    std::future<Result<void>> record_in_background() {
        return std::async(std::launch::async, [this] { return record(); });
    }

    test::DiagCapture diag;
    test::TempDir dir{"vh-recorder-"};
    std::filesystem::path file = dir / "command.wav";
    test::TestStore store;
    platform::fake::FakePlatform fakes = platform::fake::make_fake_platform();
    std::shared_ptr<app_state::AppState> state = std::make_shared<app_state::AppState>();
    std::unique_ptr<shell::App> app;
    AudioRecorder recorder;
};

TEST_F(AudioRecorderTest, RecordsUntilSilenceFollowsTheVoice) {
    fakes.microphone->push_samples(level(0.0F, 3));
    fakes.microphone->push_samples(level(0.1F, 4));
    fakes.microphone->push_samples(level(0.0F, 30));
    ASSERT_TRUE(record());
    EXPECT_FALSE(recorder.is_recording());
    EXPECT_FALSE(fakes.microphone->is_open());
    const auto wav = read_wav_pcm16(file);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->sample_rate, 16000);
    EXPECT_EQ(wav->channels, 1);
    // Everything from the start, up to the poll more than 1.5 s after the last voice (the
    // window still hears the voice one poll after it ends).
    EXPECT_EQ(wav->samples.size(), (3 + 4 + 1 + 16) * kPoll);

    EXPECT_EQ(diag.out_lines(),
              (std::vector<std::string>{
                  "AudioRecorder: Recording command with VAD. Dynamic threshold: 0.0237 "
                  "(sensitivity: 0.75)",
                  "AudioRecorder: Voice activity detected.",
                  "AudioRecorder: Silence detected. Stopping recording.",
              }));
    const auto events = shell::headless::recorded_emits(app->handle());
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].name, "dev-log");
    EXPECT_EQ(events[0].payload["message"],
              "Recording active. Dynamic VAD threshold: 0.0237 (sensitivity: 0.75)");
    EXPECT_EQ(events[1].name, "voice-state-change");
    EXPECT_EQ(events[1].payload.dump(),
              R"({"state":"listening","transcript":"","message":"Listening for command..."})");
}

TEST_F(AudioRecorderTest, ASecondCallWhileRecordingFailsAndTheFirstGoesOn) {
    fakes.microphone->hold_at_end(true);
    fakes.microphone->push_samples(level(0.1F, 2));
    auto first = record_in_background();
    ASSERT_TRUE(fakes.microphone->wait_for_reader_at_end(kWait));
    const auto second = record();
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), "Already recording");
    EXPECT_TRUE(recorder.is_recording());
    fakes.microphone->push_samples(level(0.0F, 20));
    ASSERT_EQ(first.wait_for(kWait), std::future_status::ready);
    EXPECT_TRUE(first.get());
    EXPECT_EQ(read_wav_pcm16(file)->samples.size(), (2 + 1 + 16) * kPoll);
}

TEST_F(AudioRecorderTest, StopEndsTheRecordingAtTheNextPollAndWritesWhatItHas) {
    fakes.microphone->hold_at_end(true);
    fakes.microphone->push_samples(level(0.1F, 3));
    auto recording = record_in_background();
    ASSERT_TRUE(fakes.microphone->wait_for_reader_at_end(kWait));
    recorder.stop();
    fakes.microphone->push_samples(level(0.2F, 1));
    ASSERT_EQ(recording.wait_for(kWait), std::future_status::ready);
    EXPECT_TRUE(recording.get());
    EXPECT_EQ(read_wav_pcm16(file)->samples.size(), 4 * kPoll);
    EXPECT_FALSE(recorder.is_recording());
}

TEST_F(AudioRecorderTest, FailuresAreReturnedAndTheNextCallRecords) {
    // Every read fails: nothing is captured by the cap.
    fakes.microphone->set_end_error("device lost");
    const auto lost = record();
    ASSERT_FALSE(lost);
    EXPECT_EQ(lost.error(), "No audio captured");
    EXPECT_EQ(diag.err_lines().front(), "AudioRecorder stream error: device lost");
    EXPECT_FALSE(std::filesystem::exists(file));

    fakes.microphone->set_no_device(true);
    EXPECT_EQ(record().error(), "No input audio device found");
    fakes.microphone->set_no_device(false);
    fakes.microphone->fail_default_input("device busy");
    EXPECT_EQ(record().error(), "device busy");
    fakes.microphone->fail_default_input(std::nullopt);
    fakes.microphone->fail_open("Invalid sample rate");
    EXPECT_EQ(record().error(), "Failed to build input stream: Invalid sample rate");
    fakes.microphone->fail_open(std::nullopt);
    EXPECT_FALSE(recorder.is_recording());

    // Silence only: the cap ends it and the silence is written.
    fakes.microphone->set_end_error(std::nullopt);
    ASSERT_TRUE(record());
    EXPECT_EQ(read_wav_pcm16(file)->samples.size(), 101 * kPoll);
}

TEST_F(AudioRecorderTest, WithoutAStateTheThresholdIsThreeHundredths) {
    auto bare = shell::Builder(fakes.platform(), shell::headless::recording_backend())
                    .build(*shell::build_context());
    ASSERT_TRUE(bare);
    fakes.microphone->push_samples(level(0.0F, 1));
    ASSERT_TRUE(recorder.record_to_file(file, (*bare)->handle()));
    EXPECT_EQ(diag.out_lines().front(),
              "AudioRecorder: Recording command with VAD. Dynamic threshold: 0.0300 "
              "(sensitivity: 0.75)");
}

}  // namespace
}  // namespace vh::voice
