#include "voice/sentence_player.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "database/db.hpp"
#include "paths.hpp"
#include "platform/fake/fake_clock.hpp"
#include "platform/fake/fake_platform.hpp"
#include "platform/fake/recording_sound_out.hpp"
#include "platform/fake/recording_speech.hpp"
#include "platform/linux/process_runner.hpp"
#include "platform/sound_codec.hpp"
#include "support/diag_capture.hpp"
#include "support/fake_speech.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "voice/presence_system.hpp"
#include "voice/speech_services.hpp"
#include "voice/speech_style_engine.hpp"
#include "voice/voice_preferences.hpp"

namespace vh::voice {
namespace {

using platform::fake::RecordingSoundOut;
using namespace std::chrono_literals;

const std::filesystem::path kStandIn =
    std::filesystem::path(VH_TEST_FIXTURES_DIR) / "speech" / "piper";

// A sound channel that runs a hook on each WAV play, while the sentence is playing.
class HookedSoundOut final : public platform::SoundOut {
public:
    explicit HookedSoundOut(std::function<void()> hook) : hook_(std::move(hook)) {}
    Result<void> play_wav(std::span<const std::uint8_t> wav) override {
        auto played = channel.play_wav(wav);
        hook_();
        return played;
    }
    Result<void> play_file(std::string_view path, bool loop) override {
        return channel.play_file(path, loop);
    }
    void stop() override { channel.stop(); }

    RecordingSoundOut channel;

private:
    std::function<void()> hook_;
};

// The speech output over the real sentence player: a data folder with the Piper stand-in and
// the default voice's files, the real process runner, a recording system voice and channel,
// and a fake clock for the playback wait.
class SpeakingRig {
public:
    explicit SpeakingRig(bool with_piper = true,
                         std::shared_ptr<platform::SoundOut> channel = nullptr)
        : sound_out(channel ? std::move(channel) : recording),
          args_env_("PIPER_STANDIN_ARGS", (scratch.path() / "args").string()),
          stdin_env_("PIPER_STANDIN_STDIN", (scratch.path() / "stdin").string()),
          wav_env_("PIPER_STANDIN_WAV", (scratch.path() / "speech.wav").string()) {
        const std::vector<std::int16_t> second(22050, 1000);
        const auto wav = platform::encode_wav_pcm16(second, 22050, 1);
        wav_bytes.assign(wav.begin(), wav.end());
        test::write_file(scratch.path() / "speech.wav",
                         std::string(wav_bytes.begin(), wav_bytes.end()));
        if (with_piper) {
            std::filesystem::create_directories(data.path() / "bin" / "piper");
            std::filesystem::create_symlink(kStandIn, data.path() / paths::kPiper);
            test::write_file(data.path() / paths::kPiperVoice, "model");
            test::write_file(data.path() / paths::kPiperVoiceConfig, "{}");
        }
        install();
        tts::stop();
        (void)test::FakeSpeech::wait_until_silent();
        tts::stop();
    }
    ~SpeakingRig() {
        tts::stop();
        (void)test::FakeSpeech::wait_until_silent();
        tts::install({});
    }

    void set_personality(PersonalityMode mode) {
        auto db = database::Database::open((data.path() / paths::kDatabaseFile).string());
        ASSERT_TRUE(db) << db.error();
        VoicePreferences preferences;
        preferences.personality = mode;
        ASSERT_TRUE(preferences.save_to_db(*db));
    }

    // Speaks the text and waits until speech has fallen silent.
    void speak(std::string_view text) {
        ASSERT_TRUE(tts::speak(text));
        ASSERT_TRUE(test::FakeSpeech::wait_until_silent(20s));
    }

    std::vector<std::string> piper_args() const {
        std::vector<std::string> lines;
        std::ifstream in(scratch.path() / "args");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    std::vector<std::string> synthesis_folder() const { return test::list_tree(temp.path()); }

    test::TempDir data;
    test::TempDir scratch;
    test::TempDir temp;
    std::shared_ptr<RecordingSoundOut> recording = std::make_shared<RecordingSoundOut>();
    std::shared_ptr<platform::SoundOut> sound_out;
    std::shared_ptr<platform::fake::RecordingSpeech> speech =
        std::make_shared<platform::fake::RecordingSpeech>();
    std::shared_ptr<platform::fake::FakeClock> clock =
        std::make_shared<platform::fake::FakeClock>();
    tts::SpeechSettings settings;
    std::vector<std::uint8_t> wav_bytes;

private:
    void install() {
        SentencePlayerServices player{std::make_shared<platform::LinuxProcessRunner>(),
                                      speech,
                                      sound_out,
                                      clock,
                                      [root = data.path()](std::string_view relative) {
                                          return root / relative;
                                      },
                                      temp.path()};
        tts::SpeechOutputServices services;
        services.sound_out = sound_out;
        services.read_settings = [this] { return settings; };
        services.play_sentence = [player](const tts::SentenceJob& job) {
            return process_and_play_sentence(player, job);
        };
        tts::install(std::move(services));
    }

    test::ScopedEnv args_env_;
    test::ScopedEnv stdin_env_;
    test::ScopedEnv wav_env_;
};

// The value following the option in Piper's arguments.
std::string option(const std::vector<std::string>& args, std::string_view name) {
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == name) return args[i + 1];
    }
    return "(missing)";
}

TEST(SentencePlayer, TuningAndFallbackRateFollowPersonalityEmotionAndSpeed) {
    struct Case {
        PersonalityMode personality;
        Emotion emotion;
        float speed;
        const char* length_scale;
        const char* noise_scale;  // null: not checked
        const char* noise_w;
        const char* rate;
    };
    const Case cases[] = {
        {PersonalityMode::Assistant, Emotion::Neutral, 1.0F, "1.000", "0.667", "0.800", "1.00"},
        {PersonalityMode::Companion, Emotion::Sad, 1.0F, "1.240", "0.607", "0.819", "0.81"},
        {PersonalityMode::Developer, Emotion::Excited, 1.8F, "0.500", "0.737", "0.771", "2.00"},
        {PersonalityMode::Companion, Emotion::Sad, 0.6F, "2.000", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(personality_name(c.personality)));
        {
            SpeakingRig rig;
            rig.set_personality(c.personality);
            rig.settings = {c.speed, "en_US-lessac-medium.onnx", c.emotion};
            rig.speak("Hello there.");
            const auto args = rig.piper_args();
            EXPECT_EQ(option(args, "--length_scale"), c.length_scale);
            if (c.noise_scale != nullptr) {
                EXPECT_EQ(option(args, "--noise_scale"), c.noise_scale);
                EXPECT_EQ(option(args, "--noise_w"), c.noise_w);
            }
        }
        if (c.rate == nullptr) continue;
        SpeakingRig rig(false);
        rig.set_personality(c.personality);
        rig.settings = {c.speed, "en_US-lessac-medium.onnx", c.emotion};
        rig.speak("Hello there.");
        ASSERT_EQ(rig.speech->documents().size(), 1u);
        EXPECT_THAT(rig.speech->documents()[0],
                    testing::HasSubstr(std::string("rate=\"") + c.rate + "\" pitch=\"+0%\""));
    }
}

TEST(SentencePlayer, PiperGetsItsExactCommandLineAndTheShapedTextAndIsPlayed) {
    SpeakingRig rig;
    rig.settings.voice = "en_US-lessac-medium";  // the model is found with its extension
    const std::uint64_t first = TTS_COUNTER.load();
    test::DiagCapture capture;
    rig.speak("Hello there. How are you?");

    const auto model = (rig.data.path() / paths::kPiperVoice).string();
    const std::vector<std::string> one_sentence = {
        "--model",        model,
        "--config",       model + ".json",
        "--output_file",  synthesis_file(rig.temp.path(), first).string(),
        "--length_scale", "1.000",
        "--noise_scale",  "0.667",
        "--noise_w",      "0.800"};
    std::vector<std::string> both = one_sentence;
    both.insert(both.end(), one_sentence.begin(), one_sentence.end());
    both[both.size() / 2 + 5] = synthesis_file(rig.temp.path(), first + 1).string();
    EXPECT_EQ(rig.piper_args(), both);

    // The second sentence's text, without a line end.
    const SpeechStyle style = determine_style(Emotion::Neutral, PersonalityMode::Assistant);
    EXPECT_EQ(test::read_file(rig.scratch.path() / "stdin"),
              format_text_style("How are you?", style));
    // Each sentence played what Piper wrote and waited its length on the clock.
    const auto plays = rig.recording->plays();
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].wav, rig.wav_bytes);
    EXPECT_EQ(rig.clock->waits(), (std::vector<platform::Clock::Duration>{1000ms, 1000ms}));
    EXPECT_TRUE(rig.synthesis_folder().empty());
    EXPECT_TRUE(capture.err_lines().empty());
}

TEST(SentencePlayer, AMissingModelFallsBackToTheSystemVoiceAndOddVoiceNamesToTheDefault) {
    {
        SpeakingRig rig;
        rig.settings.voice = "af_bella.onnx";
        test::DiagCapture capture;
        rig.speak("Fish & chips < tea, it's");
        EXPECT_THAT(capture.out_lines(),
                    testing::Contains("TTS (Piper): Local Piper binaries or models not found. "
                                      "Falling back to Windows native speech synthesis."));
        ASSERT_EQ(rig.speech->documents().size(), 1u);
        EXPECT_THAT(rig.speech->documents()[0],
                    testing::EndsWith("rate=\"1.00\" pitch=\"+0%\">Fish &amp; chips &lt; tea, "
                                      "it&apos;s</prosody></speak>"));
        EXPECT_TRUE(rig.piper_args().empty());
        EXPECT_EQ(rig.recording->plays().size(), 1u);  // the system voice's WAV
        EXPECT_TRUE(rig.synthesis_folder().empty());
    }
    SpeakingRig rig;
    rig.settings.voice = "../x";
    rig.speak("Hello.");
    EXPECT_EQ(option(rig.piper_args(), "--model"),
              (rig.data.path() / paths::kPiperVoice).string());
    EXPECT_TRUE(rig.speech->documents().empty());
}

// Whether a process whose command line names the folder is running.
bool runs_under(const std::filesystem::path& folder) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const auto cmdline = test::read_file(entry.path() / "cmdline");
        if (cmdline && cmdline->find(folder.string()) != std::string::npos &&
            test::read_file(entry.path() / "stat").value_or("").find(") Z") ==
                std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(SentencePlayer, AStopWhilePiperRunsKillsItAndPlaysNothing) {
    SpeakingRig rig;
    const test::ScopedEnv sleep_env("PIPER_STANDIN_SLEEP", "60");
    test::DiagCapture capture;
    ASSERT_TRUE(tts::speak("Hello there. Second sentence."));
    const auto give_up = std::chrono::steady_clock::now() + 20s;
    while (!runs_under(rig.data.path()) && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(runs_under(rig.data.path()));
    tts::stop();
    // Far sooner than the stand-in's sleep: it was killed.
    ASSERT_TRUE(test::FakeSpeech::wait_until_silent(20s));
    EXPECT_FALSE(runs_under(rig.data.path()));
    EXPECT_TRUE(rig.recording->plays().empty());
    EXPECT_TRUE(capture.err_lines().empty());  // a stopped sentence succeeds
    EXPECT_TRUE(rig.synthesis_folder().empty());
}

TEST(SentencePlayer, AStopDuringPlaybackPurgesTheChannel) {
    auto channel = std::make_shared<HookedSoundOut>([] { tts::stop(); });
    SpeakingRig rig(true, channel);
    rig.speak("Hello there. Never heard.");
    EXPECT_EQ(channel->channel.plays().size(), 1u);
    EXPECT_EQ(channel->channel.playing(), std::nullopt);
    EXPECT_GE(channel->channel.stops(), 1);
    EXPECT_TRUE(rig.synthesis_folder().empty());
    EXPECT_TRUE(rig.clock->waits().size() <= 1u);
}

TEST(SentencePlayer, FailuresAreReportedAndLeaveNoFile) {
    {
        SpeakingRig rig;
        const test::ScopedEnv exit_env("PIPER_STANDIN_EXIT", "1");
        test::DiagCapture capture;
        rig.speak("Hello there.");
        EXPECT_EQ(capture.err_lines(),
                  (std::vector<std::string>{"TTS (Piper): Error playing sentence: Piper TTS "
                                            "subprocess returned failure status"}));
        EXPECT_TRUE(rig.recording->plays().empty());
        EXPECT_TRUE(rig.synthesis_folder().empty());
    }
    SpeakingRig rig(false);
    rig.speech->fail("no voice");
    test::DiagCapture capture;
    rig.speak("Hello there. Next one.");
    // The next sentence is still tried.
    EXPECT_EQ(capture.err_lines(),
              (std::vector<std::string>(2, "TTS (Piper): Error playing sentence: no voice")));
    EXPECT_TRUE(rig.synthesis_folder().empty());
}

TEST(SentencePlayer, SpeechAndPresenceSoundsShareTheApplicationsChannel) {
    const auto fakes = platform::fake::make_fake_platform();
    EXPECT_EQ(program_speech_services(fakes.platform()).sound_out, fakes.sound_out);

    test::TempDir presence;
    test::write_file(presence.path() / "thinking.wav", "RIFF");
    // The presence changes while the sentence plays.
    std::shared_ptr<HookedSoundOut> channel;
    channel = std::make_shared<HookedSoundOut>([&] {
        presence_system::play_presence_signature(*channel, presence.path(),
                                                 consciousness::PresenceState::Thinking);
        EXPECT_EQ(channel->channel.playing()->path, (presence.path() / "thinking.wav").string());
    });
    SpeakingRig rig(false, channel);
    rig.speak("Hello there.");
    const auto plays = channel->channel.plays();
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_FALSE(plays[0].wav.empty());  // the sentence, cut by the presence sound
    EXPECT_TRUE(plays[1].loop);
}

}  // namespace
}  // namespace vh::voice
