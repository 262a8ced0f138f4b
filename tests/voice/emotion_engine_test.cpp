#include "voice/emotion_engine.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "voice/persona_cases.hpp"

namespace vh::voice {
namespace {

using test::stored_history;

TEST(EmotionEngine, ScoresKeywordsPunctuationShoutingAndRecentTurns) {
    struct Case {
        const char* text;
        std::vector<std::string> user_history;  // most recent first
        Emotion emotion;
        float confidence;
    };
    const Case cases[] = {
        {"", {}, Emotion::Neutral, 1.0F},
        {"thanks!", {}, Emotion::Happy, 3.0F / 5.3F},
        {"why?", {}, Emotion::Confused, 0.75F},
        {"great, awesome", {}, Emotion::Excited, 0.5F},
        {"great, awesome!", {}, Emotion::Excited, 4.0F / 8.3F},
        {"that's sad and mad", {}, Emotion::Sad, 3.0F / 6.5F},  // a tie goes to the earlier
        {"I made it", {}, Emotion::Angry, 3.0F / 3.5F},        // "mad" inside a word
        {"STOP IT", {}, Emotion::Angry, 1.5F / 3.2F},
        {"\xC3\x84\xC3\x96\xC3\x9C", {}, Emotion::Angry, 1.5F / 3.2F},  // ÄÖÜ, six bytes
        {"!!!", {}, Emotion::Angry, 2.3F / 5.5F},  // punctuation alone shouts too
        {"OK", {}, Emotion::Neutral, 1.0F},
        {"ABC1", {}, Emotion::Neutral, 1.0F},
        {"hello", {"error 3", "error 2", "error 1"}, Emotion::Frustrated, 0.75F},
        {"hello", {"stop", "no", "ok"}, Emotion::Frustrated, 0.5F},
        {"hello", {"error 2", "error 1"}, Emotion::Neutral, 1.0F},
        // Only the three most recent turns count: the older short one does not.
        {"hello", {"a success story", "another success", "a longer message", "no"},
         Emotion::Happy, 1.2F / 1.7F},
        {"hello", {"a success story", "a longer message", "another success"}, Emotion::Neutral,
         1.0F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const EmotionResult result = detect_emotion(c.text, stored_history(c.user_history));
        EXPECT_EQ(result.emotion, c.emotion);
        EXPECT_EQ(result.confidence, c.confidence);
    }
}

TEST(EmotionEngine, OnlyTheUsersRowsAreHistoryWhateverTheCase) {
    std::vector<database::ConversationEntry> rows = {
        {0, "", "USER", "error a"}, {0, "", "Vorn", "error b"}, {0, "", "user", "error c"},
        {0, "", "Vorn", "error d"}, {0, "", "Assistant", "error e"}};
    EXPECT_EQ(detect_emotion("hello", rows).emotion, Emotion::Neutral);  // two user rows
    rows.push_back({0, "", "User", "error f"});
    EXPECT_EQ(detect_emotion("hello", rows), (EmotionResult{Emotion::Frustrated, 0.75F}));
}

TEST(EmotionEngine, NamesReadBackInAnyCase) {
    struct Case {
        const char* name;
        Emotion emotion;
    };
    const Case cases[] = {{"FOCUSED", Emotion::Focused}, {"happy", Emotion::Happy},
                          {"Stressed", Emotion::Stressed}, {"calm", Emotion::Neutral},
                          {"neutral", Emotion::Neutral},  {"", Emotion::Neutral},
                          {" sad", Emotion::Neutral}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(emotion_from_str(c.name), c.emotion);
    }
    for (int i = 0; i <= static_cast<int>(Emotion::Neutral); ++i) {
        const auto emotion = static_cast<Emotion>(i);
        EXPECT_EQ(emotion_from_str(emotion_name(emotion)), emotion);
    }
    EXPECT_EQ(emotion_name(Emotion::Frustrated), "frustrated");
}

TEST(EmotionEngine, TheProgramEngineIsTheScorer) {
    const ScoringEmotionEngine engine;
    const auto history = stored_history({"stop", "no", "ok"});
    EXPECT_EQ(engine.detect_emotion("why doesn't this build?", history),
              detect_emotion("why doesn't this build?", history));
}

}  // namespace
}  // namespace vh::voice
