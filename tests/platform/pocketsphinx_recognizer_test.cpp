#include "platform/linux/pocketsphinx_recognizer.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "intelligence/command_registry.hpp"
#include "platform/fake/map_env.hpp"
#include "plugin.hpp"
#include "recognizer_phrases.hpp"
#include "support/diag_capture.hpp"
#include "support/speech_clip.hpp"
#include "support/temp_dir.hpp"
#include "voice/whisper_engine.hpp"

namespace vh::platform {
namespace {

namespace fs = std::filesystem;

// The choice between the passes, at a threshold of -35 and a margin of 9 per frame.
TEST(RecognizerChoice, GrammarWhenItFitsWellOrClearlyBetterThanTheGeneralModel) {
    struct Case {
        const char* name;
        std::optional<std::string> grammar;
        double grammar_fit;
        std::optional<std::string> general;
        double general_fit;
        std::string expected;
    };
    const Case cases[] = {
        {"fits", "open notepad", -20.0, std::nullopt, 0.0, "open notepad"},
        {"at the threshold", "open notepad", -35.0, std::nullopt, 0.0, "open notepad"},
        {"poor fit, clearly better", "open notepad", -36.0, "but when", -45.0, "open notepad"},
        {"poor fit, not clearly better", "what are you doing", -36.0, "what time is it", -44.9,
         "what time is it"},
        {"poor fit, general heard nothing", "mute", -40.0, "", -60.0, "mute"},
        {"no grammar hypothesis", std::nullopt, 0.0, "why is the sky blue", -45.0,
         "why is the sky blue"},
        {"nothing heard", std::nullopt, 0.0, "", 0.0, ""},
    };
    for (const Case& c : cases) {
        Recognition heard;
        heard.grammar_text = c.grammar;
        heard.grammar_fit = c.grammar_fit;
        heard.general_text = c.general;
        heard.general_fit = c.general_fit;
        EXPECT_EQ(choose_transcript(heard, -35.0, 9.0), c.expected) << c.name;
    }
}

// One recognizer for the whole program (its decoder takes a moment to load), over the installed
// model; the tests skip without the model or without espeak-ng and sox.
class PocketSphinxTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const auto model = installed_pocketsphinx_model();
        if (!model || !test::speech_tools_available()) return;
        recognizer_ = std::make_shared<PocketSphinxRecognizer>(*model);
        test::DiagCapture quiet;  // the plug-in manager announces its plug-ins
        phrases_ = new std::vector<std::string>(recognizer_phrases::assemble(
            intelligence::CommandRegistry().commands(), plugin::PluginManager().get_commands()));
    }
    static void TearDownTestSuite() {
        recognizer_.reset();
        delete phrases_;
        phrases_ = nullptr;
    }

    void SetUp() override {
        if (!recognizer_) GTEST_SKIP() << "no PocketSphinx model, or no espeak-ng and sox";
    }

    // The text spoken into a WAV file in the test's folder.
    fs::path say(std::string_view text, const test::SpeechClipOptions& options = {}) {
        auto clip = test::speech_clip(text, options);
        if (!clip) throw std::runtime_error(clip.error());
        const fs::path wav = dir / (std::to_string(clips++) + ".wav");
        if (auto written = test::write_clip(*clip, wav); !written) {
            throw std::runtime_error(written.error());
        }
        return wav;
    }

    std::string heard(const fs::path& wav, const std::vector<std::string>& phrases) {
        auto text = recognizer_->transcribe(wav, phrases);
        EXPECT_TRUE(text) << text.error();
        return text.value_or("<error>");
    }

    static std::shared_ptr<PocketSphinxRecognizer> recognizer_;
    static std::vector<std::string>* phrases_;
    test::TempDir dir;
    int clips = 0;
};

std::shared_ptr<PocketSphinxRecognizer> PocketSphinxTest::recognizer_;
std::vector<std::string>* PocketSphinxTest::phrases_ = nullptr;

TEST_F(PocketSphinxTest, HearsCommandsAndChainsOfTheProgramsPhrases) {
    EXPECT_EQ(heard(say("open notepad"), *phrases_), "open notepad");
    EXPECT_EQ(heard(say("volume up"), *phrases_), "volume up");
    EXPECT_EQ(heard(say("open notepad and volume up"), *phrases_), "open notepad and volume up");
}

TEST_F(PocketSphinxTest, HearsNothingInTheNoiseFloor) {
    const fs::path wav = dir / "noise.wav";
    ASSERT_TRUE(test::write_clip(test::noise_clip(2.0), wav));
    EXPECT_EQ(heard(wav, *phrases_), "");
}

TEST_F(PocketSphinxTest, APhraseWithAnUnknownWordLeavesTheGrammarWorking) {
    const std::vector<std::string> phrases = {"chrome kholo", "open notepad", "volume up"};
    const fs::path wav = say("open notepad");
    auto samples = read_recognizer_wav(wav);
    ASSERT_TRUE(samples) << samples.error();
    auto recognition = recognizer_->recognize(*samples, phrases);
    ASSERT_TRUE(recognition) << recognition.error();
    ASSERT_TRUE(recognition->grammar_text);
    EXPECT_EQ(*recognition->grammar_text, "open notepad");
    EXPECT_EQ(recognition->text, "open notepad");
}

TEST_F(PocketSphinxTest, AQuestionOutsideTheCommandsGoesToTheGeneralModel) {
    const fs::path wav = say("what is the weather like today");
    auto samples = read_recognizer_wav(wav);
    ASSERT_TRUE(samples) << samples.error();
    auto recognition = recognizer_->recognize(*samples, *phrases_);
    ASSERT_TRUE(recognition) << recognition.error();
    ASSERT_TRUE(recognition->general_text);
    EXPECT_EQ(recognition->text, *recognition->general_text);
    EXPECT_NE(recognition->text.find("weather"), std::string::npos) << recognition->text;
}

// A search's words are not commands: the beginning comes from the grammar, the rest from the
// general model's hearing of the whole utterance, and no command is chained on ("search for and
// louder" before).
TEST_F(PocketSphinxTest, WordsAfterACommandsBeginningAreHeardByTheGeneralModel) {
    auto samples = read_recognizer_wav(say("search for weather"));
    ASSERT_TRUE(samples) << samples.error();
    auto recognition = recognizer_->recognize(*samples, *phrases_);
    ASSERT_TRUE(recognition) << recognition.error();
    ASSERT_TRUE(recognition->grammar_text);
    EXPECT_TRUE(recognition->grammar_text->starts_with("search for ")) << *recognition->grammar_text;
    EXPECT_TRUE(recognition->free_words);
    EXPECT_TRUE(recognition->general_text);  // the general model heard the whole utterance
    EXPECT_TRUE(recognition->text.starts_with("search for ")) << recognition->text;
    EXPECT_EQ(recognition->text.find(" and "), std::string::npos) << recognition->text;
}

TEST_F(PocketSphinxTest, OnlySixteenKilohertzMonoSixteenBitIsTaken) {
    test::SpeechClipOptions stereo;
    stereo.sample_rate = 48000;
    stereo.channels = 2;
    const fs::path wav = say("open notepad", stereo);
    const auto refused = recognizer_->transcribe(wav, *phrases_);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Cannot transcribe " + wav.string() +
                                   ": it is 48000 Hz with 2 channels; 16000 Hz mono 16-bit is "
                                   "needed");

    const fs::path not_sound = dir.write("text.wav", "just text");
    const auto unreadable = recognizer_->transcribe(not_sound, *phrases_);
    ASSERT_FALSE(unreadable);
    EXPECT_TRUE(unreadable.error().starts_with("Cannot transcribe " + not_sound.string() + ": "))
        << unreadable.error();
}

// The speech-to-text engine of a data folder without whisper-cli hears through this recognizer.
TEST_F(PocketSphinxTest, TheEngineWithoutItsProgramUsesTheRecognizer) {
    auto env = std::make_shared<fake::MapEnv>();
    env->set("LOCALAPPDATA", (dir / "local").string());
    voice::WhisperServices services;
    services.recognizer = recognizer_;
    services.phrases = *phrases_;
    const auto engine = voice::WhisperEngine::create(env, dir / "exe", std::move(services));
    const auto text = engine.transcribe(say("open notepad"));
    ASSERT_TRUE(text) << text.error();
    EXPECT_EQ(*text, "open notepad");
}

}  // namespace
}  // namespace vh::platform
