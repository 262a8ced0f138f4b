#include "voice/tts.hpp"

#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "database/db.hpp"
#include "support/fake_speech.hpp"
#include "support/temp_dir.hpp"
#include "voice/speech_settings.hpp"

namespace vh::voice::tts {
namespace {

using Sentences = std::vector<std::string>;

TEST(SplitSentences, CutsAtSentenceEndsButNotAtAbbreviations) {
    const struct {
        const char* text;
        Sentences sentences;
    } cases[] = {
        {"Hello there. How are you? Fine!", {"Hello there.", "How are you?", "Fine!"}},
        {"Dr. Smith arrived. He is here.", {"Dr. Smith arrived.", "He is here."}},
        {"The total. Next step", {"The total. Next step"}},
        {"Plan A. Go", {"Plan A.", "Go"}},
        {"one\n two   three. e.g. four", {"one two three.", "e.g. four"}},
        {"Ask PROF. Oak. Then go", {"Ask PROF. Oak.", "Then go"}},
        {"", {}},
        {"  \n ", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(split_sentences(c.text), c.sentences) << c.text;
    }
}

TEST(UsableVoice, OnlyPlainFileNamesPass) {
    const struct {
        const char* stored;
        const char* voice;
    } cases[] = {
        {"af_sarah.bin", "en_US-lessac-medium.onnx"},
        {"af_bella.bin", "en_US-lessac-medium.onnx"},
        {"af_sarah.onnx", "af_sarah.onnx"},
        {"en_US-lessac-medium", "en_US-lessac-medium"},
        {"../x", "en_US-lessac-medium.onnx"},
        {"voices\\x.onnx", "en_US-lessac-medium.onnx"},
        {".hidden.onnx", "en_US-lessac-medium.onnx"},
    };
    for (const auto& c : cases) EXPECT_EQ(usable_voice(c.stored), c.voice) << c.stored;
}

TEST(SpeechQueue, SpeakDuringPlaybackQueuesBehindTheCurrentSentences) {
    test::FakeSpeech speech;
    speech.hold();
    ASSERT_TRUE(speak("First one. Second one."));
    ASSERT_TRUE(speech.wait_for_sentences(1));
    ASSERT_TRUE(speak("Third one."));
    speech.release();
    ASSERT_TRUE(test::FakeSpeech::wait_until_silent());
    EXPECT_EQ(speech.sentences(), (Sentences{"First one.", "Second one.", "Third one."}));
}

TEST(SpeechQueue, StopKeepsTheWaitingSentencesForOneResume) {
    test::FakeSpeech speech;
    speech.hold();
    ASSERT_TRUE(speak("Now. One. Two. Three."));
    ASSERT_TRUE(speech.wait_for_sentences(1));
    EXPECT_TRUE(is_speaking());
    stop();
    ASSERT_TRUE(test::FakeSpeech::wait_until_silent());
    EXPECT_EQ(speech.sentences(), (Sentences{"Now."}));
    EXPECT_EQ(speech.purges(), 1);

    speech.release();
    ASSERT_TRUE(resume());
    ASSERT_TRUE(test::FakeSpeech::wait_until_silent());
    ASSERT_TRUE(resume());
    ASSERT_TRUE(test::FakeSpeech::wait_until_silent());
    EXPECT_EQ(speech.sentences(), (Sentences{"Now.", "One.", "Two.", "Three."}));
}

TEST(SpeechQueue, StopWithNothingQueuedEmptiesTheResumeList) {
    test::FakeSpeech speech;
    speech.hold();
    ASSERT_TRUE(speak("Now. Later."));
    ASSERT_TRUE(speech.wait_for_sentences(1));
    stop();  // "Later." is kept
    ASSERT_TRUE(test::FakeSpeech::wait_until_silent());
    stop();  // nothing queued: the resume list becomes empty
    ASSERT_TRUE(resume());
    ASSERT_TRUE(test::FakeSpeech::wait_until_silent());
    EXPECT_EQ(speech.sentences(), (Sentences{"Now."}));
}

TEST(SpeechQueue, IsSpeakingFromSpeakUntilTheWorkerEnds) {
    test::FakeSpeech speech;
    EXPECT_FALSE(is_speaking());
    speech.hold();
    ASSERT_TRUE(speak("Hold this."));
    EXPECT_TRUE(is_speaking());  // queued, before the worker took it
    ASSERT_TRUE(speech.wait_for_sentences(1));
    EXPECT_TRUE(is_speaking());
    speech.release();
    EXPECT_TRUE(test::FakeSpeech::wait_until_silent());
    EXPECT_FALSE(is_speaking());

    speech.hold();
    ASSERT_TRUE(speak("Again."));
    ASSERT_TRUE(speech.wait_for_sentences(2));
    stop();
    EXPECT_TRUE(test::FakeSpeech::wait_until_silent());
}

TEST(SpeechQueue, WaitingForSilenceEndsWhenTheWorkerEndsOrAtTheDeadline) {
    using namespace std::chrono_literals;
    test::FakeSpeech speech;
    EXPECT_TRUE(wait_until_silent(std::chrono::steady_clock::now()));  // nothing to wait for
    speech.hold();
    ASSERT_TRUE(speak("Held."));
    ASSERT_TRUE(speech.wait_for_sentences(1));
    EXPECT_FALSE(wait_until_silent(std::chrono::steady_clock::now() + 20ms));
    {
        std::jthread releaser([&speech] {
            std::this_thread::sleep_for(20ms);
            speech.release();
        });
        EXPECT_TRUE(wait_until_silent(std::chrono::steady_clock::now() + 10s));
        EXPECT_FALSE(is_speaking());
    }
    // A stop wakes the waiter too.
    speech.hold();
    ASSERT_TRUE(speak("One more. And another."));
    ASSERT_TRUE(speech.wait_for_sentences(2));
    std::jthread stopper([] {
        std::this_thread::sleep_for(20ms);
        stop();
    });
    EXPECT_TRUE(wait_until_silent(std::chrono::steady_clock::now() + 10s));
    EXPECT_EQ(speech.sentences(), (Sentences{"Held.", "One more."}));
}

TEST(SpeechQueue, ConcurrentSpeakersLoseNothingAndKeepTheirOrder) {
    test::FakeSpeech speech;
    constexpr int kThreads = 8;
    constexpr int kSentences = 200;
    {
        std::vector<std::jthread> speakers;
        for (int t = 0; t < kThreads; ++t) {
            speakers.emplace_back([t] {
                for (int i = 0; i < kSentences; ++i) {
                    (void)speak("Speaker " + std::to_string(t) + " line " +
                                std::to_string(i) + ".");
                }
            });
        }
    }
    ASSERT_TRUE(speech.wait_for_sentences(kThreads * kSentences));
    ASSERT_TRUE(test::FakeSpeech::wait_until_silent());
    std::map<int, std::vector<int>> lines;
    for (const std::string& sentence : speech.sentences()) {
        int t = -1;
        int i = -1;
        ASSERT_EQ(std::sscanf(sentence.c_str(), "Speaker %d line %d.", &t, &i), 2) << sentence;
        lines[t].push_back(i);
    }
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads));
    for (const auto& [t, order] : lines) {
        std::vector<int> expected(kSentences);
        for (int i = 0; i < kSentences; ++i) expected[static_cast<std::size_t>(i)] = i;
        EXPECT_EQ(order, expected) << "speaker " << t;
    }
    EXPECT_EQ(speech.most_in_work(), 1);
}

TEST(SpeechQueue, EachUtteranceReadsTheStoredSettingsAfresh) {
    test::TempDir dir;
    const auto db_file = dir.path() / "store.db";
    {
        auto db = database::Database::open(db_file.string());
        ASSERT_TRUE(db) << db.error();
        ASSERT_TRUE(db->set_setting("voice_preferred_voice", "af_sarah.bin"));
        ASSERT_TRUE(db->set_setting("voice_active_emotion", "sad"));
    }
    test::FakeSpeech speech;
    speech.use_settings([db_file] { return read_speech_settings(db_file); });
    ASSERT_TRUE(speak("First."));
    ASSERT_TRUE(test::FakeSpeech::wait_until_silent());
    {
        auto db = database::Database::open(db_file.string());
        ASSERT_TRUE(db) << db.error();
        ASSERT_TRUE(db->set_setting("voice_preferred_voice", "af_sarah.onnx"));
        ASSERT_TRUE(db->set_setting("voice_speaking_speed", "1.5"));
    }
    ASSERT_TRUE(speak("Second."));
    ASSERT_TRUE(test::FakeSpeech::wait_until_silent());
    EXPECT_EQ(speech.jobs(),
              (std::vector<SentenceJob>{
                  {"First.", "en_US-lessac-medium.onnx", 1.0F, Emotion::Sad},
                  {"Second.", "af_sarah.onnx", 1.5F, Emotion::Sad},
              }));
}

TEST(SpeechQueue, MissingStoreGivesTheDefaultSettings) {
    test::TempDir dir;
    const auto db_file = dir.path() / "absent.db";
    EXPECT_EQ(read_speech_settings(db_file), SpeechSettings{});
    EXPECT_FALSE(std::filesystem::exists(db_file));
}

TEST(SpeechQueue, AWorkerThatCannotStartLeavesTheSentencesForTheNextSpeak) {
    test::FakeSpeech speech;
    speech.fail_thread_start("Resource temporarily unavailable");
    ASSERT_TRUE(speak("Kept one. Kept two."));
    EXPECT_FALSE(is_speaking());
    EXPECT_TRUE(speech.sentences().empty());
    speech.fail_thread_start(std::nullopt);
    ASSERT_TRUE(speak("Then this."));
    ASSERT_TRUE(test::FakeSpeech::wait_until_silent());
    EXPECT_EQ(speech.sentences(), (Sentences{"Kept one.", "Kept two.", "Then this."}));
}

TEST(SpeechQueue, APoisonedStateRefusesNewSpeechButStillSilencesTheChannel) {
    test::FakeSpeech speech;
    poison_state_for_test(true);
    const auto spoken = speak("Not now.");
    const auto resumed = resume();
    const bool speaking = is_speaking();
    stop();
    poison_state_for_test(false);
    ASSERT_FALSE(spoken);
    EXPECT_EQ(spoken.error(), kPoisonedLockText);
    ASSERT_FALSE(resumed);
    EXPECT_EQ(resumed.error(), kPoisonedLockText);
    EXPECT_FALSE(speaking);
    EXPECT_EQ(speech.purges(), 1);
    EXPECT_TRUE(speech.spoken().empty());
}

}  // namespace
}  // namespace vh::voice::tts
