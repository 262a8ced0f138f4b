#include "voice/wake_word_service.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app_state.hpp"
#include "control/task_manager.hpp"
#include "database/store_fixture.hpp"
#include "pipeline/command_services.hpp"
#include "platform/fake/fake_platform.hpp"
#include "shell/app.hpp"
#include "shell/headless/headless_backend.hpp"
#include "shell/headless/recording_backend.hpp"
#include "support/diag_capture.hpp"
#include "support/fake_speech.hpp"
#include "support/temp_dir.hpp"
#include "voice/wav_file.hpp"

namespace vh::voice {
namespace {

using namespace std::chrono_literals;
using platform::AudioFormat;
using platform::SampleFormat;

constexpr auto kWait = 10s;

std::vector<float> level(float value, std::chrono::milliseconds length, int rate = 16000,
                         int channels = 1) {
    return std::vector<float>(
        static_cast<std::size_t>(rate * channels * length.count() / 1000), value);
}

// What the hand-off received: the file and, read at once, what it held.
struct HandOffs {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::filesystem::path> files;
    std::vector<std::optional<WavSamples>> contents;
    std::vector<VoiceState> states;

    bool wait_for(std::size_t count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, kWait, [&] { return files.size() >= count; });
    }
};

// A listener over a managed state (store, voice state, planner, a task registry of its own), the
// fake platform with a held microphone (a reader waits at the end of the script, so the virtual
// clock moves only with the samples a test pushes) and the recording sentence player. The data
// folder is a temporary one.
class WakeWordServiceTest : public ::testing::Test {
protected:
    WakeWordServiceTest() {
        fakes.env->set("LOCALAPPDATA", data.path().string());
        fakes.microphone->set_no_device(false);
        fakes.microphone->hold_at_end(true);
        state->db = std::make_shared<Guarded<database::Database>>(store.open());
        state->voice_state = std::make_shared<Guarded<VoiceState>>(VoiceState::Idle);
        state->planner = std::make_shared<planner::PlannerEngine>();
        state->services = std::make_shared<pipeline::CommandServices>();
        state->services->task_manager = tasks;
        auto built = shell::Builder(fakes.platform(), shell::headless::recording_backend())
                         .manage(state)
                         .build(*shell::build_context());
        if (!built) throw std::runtime_error(built.error());
        app = std::move(*built);
    }

    ~WakeWordServiceTest() override {
        service.reset();
        fakes.microphone->hold_at_end(false);
        EXPECT_TRUE(WakeWordService::wait_for_listeners_to_end(kWait));
    }

    void start() {
        service = std::make_unique<WakeWordService>(
            app->handle(), [this](const shell::AppHandle&, const std::filesystem::path& file) {
                std::lock_guard lock(handed->mutex);
                handed->files.push_back(file);
                handed->contents.push_back(read_wav_pcm16(file));
                handed->states.push_back(read_voice_state(*state->voice_state));
                handed->changed.notify_all();
            });
        ASSERT_TRUE(service->start());
    }

    // Pushes the samples and waits until the listener has used them all.
    void play(const std::vector<float>& samples) {
        fakes.microphone->push_samples(samples);
        ASSERT_TRUE(fakes.microphone->wait_for_reader_at_end(kWait));
        ASSERT_EQ(fakes.microphone->samples_left(), samples.size() % 1280);
    }

    std::vector<std::string> events(std::string_view name) {
        std::vector<std::string> found;
        for (const auto& event : shell::headless::recorded_emits(app->handle())) {
            if (event.name == name) found.push_back(event.payload.dump());
        }
        return found;
    }

    bool has_line(const std::vector<std::string>& lines, std::string_view line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    test::DiagCapture diag;
    test::FakeSpeech speech;
    test::TempDir data{"vh-listen-"};
    test::TestStore store;
    platform::fake::FakePlatform fakes = platform::fake::make_fake_platform();
    std::shared_ptr<control::TaskManager> tasks = std::make_shared<control::TaskManager>();
    std::shared_ptr<app_state::AppState> state = std::make_shared<app_state::AppState>();
    std::unique_ptr<shell::App> app;
    std::shared_ptr<HandOffs> handed = std::make_shared<HandOffs>();
    std::unique_ptr<WakeWordService> service;
};

TEST_F(WakeWordServiceTest, WakesSaysYesRecordsAndHandsTheCommandOff) {
    tasks->register_task("organize", "a running job", control::Priority::P2, 0);
    tasks->update_status("organize", control::TaskStatus::Running);
    state->planner->goal_manager.set_goal(planner::Plan{"tidy up", {}});
    start();
    ASSERT_TRUE(fakes.microphone->wait_for_reader_at_end(kWait));
    EXPECT_TRUE(has_line(diag.out_lines(), "WakeWordService: Microphone stream running."));

    // Quiet, then a loud poll: the wake-up.
    play(level(0.01F, 160ms));
    EXPECT_EQ(read_voice_state(*state->voice_state), VoiceState::Idle);
    play(level(0.2F, 80ms));
    EXPECT_EQ(read_voice_state(*state->voice_state), VoiceState::Listening);
    EXPECT_EQ(tasks->get_task_status("organize"), control::TaskStatus::Paused);
    EXPECT_EQ(state->planner->goal_manager.get_active_goal(), std::nullopt);
    ASSERT_TRUE(speech.wait_for_sentences(1));
    EXPECT_EQ(speech.sentences(), std::vector<std::string>{"Yes?"});
    EXPECT_EQ(events("voice-state-change"),
              std::vector<std::string>{
                  R"({"state":"listening","transcript":"","message":"Listening..."})"});
    ASSERT_TRUE(test::FakeSpeech::wait_until_silent());

    // The poll that finds "Yes?" done starts the recording; then the command and 1.6 s of quiet.
    std::vector<float> command = level(0.0F, 80ms);
    const std::vector<float> voice = level(0.1F, 400ms);
    command.insert(command.end(), voice.begin(), voice.end());
    const std::vector<float> quiet = level(0.0F, 1680ms);
    command.insert(command.end(), quiet.begin(), quiet.end());
    play(command);
    ASSERT_TRUE(handed->wait_for(1));

    std::lock_guard lock(handed->mutex);
    ASSERT_EQ(handed->files.size(), 1U);
    EXPECT_EQ(handed->files[0], data / "vorn_halvex_os" / "bin" / "input.wav");
    EXPECT_EQ(handed->states[0], VoiceState::Processing);
    ASSERT_TRUE(handed->contents[0]);
    EXPECT_EQ(handed->contents[0]->sample_rate, 16000);
    EXPECT_EQ(handed->contents[0]->channels, 1);
    // The voice and the quiet after it, written as 16-bit samples.
    ASSERT_EQ(handed->contents[0]->samples.size(), voice.size() + quiet.size());
    EXPECT_EQ(handed->contents[0]->samples.front(), 3276);
    EXPECT_EQ(handed->contents[0]->samples.back(), 0);

    const auto lines = diag.out_lines();
    for (const char* line : {
             "WakeWordService: Initializing audio device...",
             "WakeWordService: Using energy-threshold VAD wakeup (OpenWakeWord disabled).",
             "WakeWordService: Microphone connected. Sample Rate: 16000, Channels: 1, Format: I16",
             "WakeWordService: VAD threshold wakeup triggered (RMS: 0.200, State: Idle, Thresh: "
             "0.024).",
             "WakeWordService: WAKING UP / INTERRUPTING. Activating command recording...",
             "WakeWordService: TTS finished. Recording user command...",
             "WakeWordService: Voice activity detected (RMS: 0.1000).",
             "WakeWordService: Silence detected. Stopping recording.",
         }) {
        EXPECT_TRUE(has_line(lines, line)) << line;
    }
}

TEST_F(WakeWordServiceTest, ARecordingThatCannotBeWrittenIsNotHandedOff) {
    std::filesystem::create_directories(data / "vorn_halvex_os" / "bin" / "input.wav");
    set_voice_state(*state->voice_state, VoiceState::Listening);
    start();
    // Listening without a wake-up of its own: it records from the start of the loop, and the
    // cap ends the recording.
    play(level(0.0F, 10240ms));
    EXPECT_EQ(read_voice_state(*state->voice_state), VoiceState::Idle);
    const auto errors = diag.err_lines();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back().rfind("WakeWordService error saving WAV: ", 0), 0U) << errors.back();
    EXPECT_EQ(events("voice-state-change"),
              std::vector<std::string>{R"({"state":"idle","transcript":"","message":""})"});
    std::lock_guard lock(handed->mutex);
    EXPECT_TRUE(handed->files.empty());
}

TEST_F(WakeWordServiceTest, StartingTwiceStartsOneThreadAndStopEndsIt) {
    start();
    EXPECT_TRUE(service->start());
    EXPECT_TRUE(service->is_running());
    ASSERT_TRUE(fakes.microphone->wait_for_reader_at_end(kWait));
    const auto lines = diag.out_lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         std::string("WakeWordService: Initializing audio device...")),
              1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         std::string("WakeWordService: Microphone stream running.")),
              1);
    service->stop();
    EXPECT_FALSE(service->is_running());
    // The poll under way ends, and the loop with it.
    fakes.microphone->push_samples(level(0.0F, 80ms));
    EXPECT_TRUE(WakeWordService::wait_for_listeners_to_end(kWait));
    EXPECT_FALSE(fakes.microphone->is_open());
}

TEST_F(WakeWordServiceTest, StartUpFailuresEndTheThreadWithTheirLine) {
    const struct {
        const char* name;
        std::function<void(platform::fake::FakeMicrophone&)> arrange;
        std::string line;
    } cases[] = {
        {"no device", [](auto& mic) { mic.set_no_device(true); },
         "WakeWordService error: No input audio device found."},
        {"configuration", [](auto& mic) { mic.fail_default_input("device busy"); },
         "WakeWordService error: Default input config failed: device busy"},
        {"open", [](auto& mic) { mic.fail_open("Invalid sample rate"); },
         "WakeWordService error: Build input stream failed: Invalid sample rate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        diag.clear();
        auto microphone = std::make_shared<platform::fake::FakeMicrophone>(*fakes.clock);
        c.arrange(*microphone);
        platform::Platform seams = fakes.platform();
        seams.microphone = microphone;
        auto bare = shell::Builder(seams, shell::headless::recording_backend())
                        .manage(state)
                        .build(*shell::build_context());
        ASSERT_TRUE(bare);
        WakeWordService failing((*bare)->handle());
        ASSERT_TRUE(failing.start());
        ASSERT_TRUE(WakeWordService::wait_for_listeners_to_end(kWait));
        EXPECT_EQ(diag.err_lines(), std::vector<std::string>{c.line});
        EXPECT_FALSE(has_line(diag.out_lines(), "WakeWordService: Microphone stream running."));
        EXPECT_FALSE(microphone->is_open());
    }
}

TEST_F(WakeWordServiceTest, AFailedReadIsReportedAndCountsAsAnEmptyPoll) {
    fakes.microphone->hold_at_end(false);
    fakes.microphone->set_end_error("device unplugged");
    const auto start_time = fakes.clock->steady_now();
    start();
    const auto give_up = std::chrono::steady_clock::now() + kWait;
    while (diag.err_lines().size() < 3 && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(1ms);
    }
    service->stop();
    ASSERT_TRUE(WakeWordService::wait_for_listeners_to_end(kWait));
    const auto errors = diag.err_lines();
    ASSERT_GE(errors.size(), 3U);
    EXPECT_EQ(errors[0], "WakeWordService stream error: device unplugged");
    // Each failed read waits one poll instead of spinning.
    EXPECT_GE(fakes.clock->steady_now() - start_time, 80ms * errors.size());
    EXPECT_EQ(read_voice_state(*state->voice_state), VoiceState::Idle);
}

TEST(RecordingFile, LivesInTheDataFolderWithItsFolderMade) {
    test::TempDir data{"vh-rec-"};
    platform::fake::MapEnv env;
    env.set("LOCALAPPDATA", data.path().string());
    const auto file = recording_file(env);
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, data / "vorn_halvex_os" / "bin" / "input.wav");
    EXPECT_TRUE(std::filesystem::is_directory(file->parent_path()));
    EXPECT_FALSE(recording_file(platform::fake::MapEnv{}));
}

}  // namespace
}  // namespace vh::voice
