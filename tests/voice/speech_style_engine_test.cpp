#include "voice/speech_style_engine.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "voice/persona_cases.hpp"

namespace vh::voice {
namespace {

using test::kAllEmotions;
using test::kAllPersonalities;
using test::pair_name;

TEST(SpeechStyle, AppliesTheEmotionToThePersonalitysRowInSinglePrecision) {
    struct Case {
        Emotion emotion;
        PersonalityMode personality;
        SpeechStyle expected;
    };
    const Case cases[] = {
        {Emotion::Sad, PersonalityMode::Companion,
         {0.96F * 0.84F, 1.3F * 1.4F, 1.05F * 0.9F, 1.0F, 0.4F - 0.2F, 0.2F}},
        {Emotion::Excited, PersonalityMode::Developer,
         {1.15F * 1.12F, 0.7F * 0.75F, 0.9F * 1.2F, 0.3F, 0.6F + 0.25F, 0.6F}},
        {Emotion::Excited, PersonalityMode::Friendly,  // expressiveness capped at 1.0
         {1.05F * 1.12F, 0.8F * 0.75F, 1.15F * 1.2F, 0.8F, 1.0F, 0.3F}},
        {Emotion::Happy, PersonalityMode::Assistant,
         {1.05F, 1.0F, 1.1F, 0.5F + 0.1F, 0.5F + 0.15F, 0.8F}},
        {Emotion::Focused, PersonalityMode::Professional,  // the Focused formality column
         {1.0F * 1.1F, 1.1F * 0.8F, 0.95F, 0.6F, 0.5F, 1.0F}},
        {Emotion::Frustrated, PersonalityMode::Professional,
         {0.9F, 1.1F * 1.3F, 0.95F, 0.6F + 0.25F, 0.5F - 0.1F, 0.9F}},
        {Emotion::Stressed, PersonalityMode::Companion,
         {0.96F * 0.88F, 1.3F * 1.35F, 1.05F, 1.0F, 0.4F - 0.15F, 0.2F}},
        {Emotion::Angry, PersonalityMode::Developer,
         {1.15F * 0.95F, 0.7F * 1.2F, 0.9F * 0.95F, 0.3F + 0.15F, 0.6F, 0.6F}},
        {Emotion::Neutral, PersonalityMode::Assistant, SpeechStyle{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(pair_name(c.emotion, c.personality));
        EXPECT_EQ(determine_style(c.emotion, c.personality), c.expected);
    }
    const SpeechStyle sad = determine_style(Emotion::Sad, PersonalityMode::Companion);
    EXPECT_FLOAT_EQ(sad.rate, 0.8064F);
    EXPECT_FLOAT_EQ(sad.pause_length, 1.82F);
    EXPECT_FLOAT_EQ(sad.expressiveness, 0.2F);
    const SpeechStyle excited = determine_style(Emotion::Excited, PersonalityMode::Developer);
    EXPECT_FLOAT_EQ(excited.rate, 1.288F);
    EXPECT_FLOAT_EQ(excited.pause_length, 0.525F);
}

TEST(SpeechStyle, RateAndPauseStayWithinHalfAndDouble) {
    for (const Emotion emotion : kAllEmotions) {
        for (const PersonalityMode personality : kAllPersonalities) {
            const SpeechStyle style = determine_style(emotion, personality);
            EXPECT_GE(style.rate, 0.5F);
            EXPECT_LE(style.rate, 2.0F);
            EXPECT_GE(style.pause_length, 0.5F);
            EXPECT_LE(style.pause_length, 2.0F);
            EXPECT_LE(style.warmth, 1.0F);
            EXPECT_LE(style.expressiveness, 1.0F);
        }
    }
}

TEST(SpeechStyle, PauseMarksOnlyForTheWarmSlowPairs) {
    const std::set<std::pair<Emotion, PersonalityMode>> paused = {
        {Emotion::Sad, PersonalityMode::Friendly},
        {Emotion::Frustrated, PersonalityMode::Friendly},
        {Emotion::Stressed, PersonalityMode::Friendly},
        {Emotion::Sad, PersonalityMode::Companion},
        {Emotion::Angry, PersonalityMode::Companion},
        {Emotion::Frustrated, PersonalityMode::Companion},
        {Emotion::Confused, PersonalityMode::Companion},
        {Emotion::Stressed, PersonalityMode::Companion},
    };
    for (const Emotion emotion : kAllEmotions) {
        for (const PersonalityMode personality : kAllPersonalities) {
            SCOPED_TRACE(pair_name(emotion, personality));
            const bool expected = paused.contains({emotion, personality});
            EXPECT_EQ(format_text_style("a, b", determine_style(emotion, personality)),
                      expected ? "a...  b" : "a, b");
        }
    }
}

TEST(SpeechStyle, FormatsPausesThenBlanksThenEllipses) {
    const SpeechStyle slow = determine_style(Emotion::Sad, PersonalityMode::Companion);
    const SpeechStyle plain = determine_style(Emotion::Neutral, PersonalityMode::Companion);
    struct Case {
        const char* text;
        const SpeechStyle& style;
        const char* expected;
    };
    const Case cases[] = {
        {"Yes, I can - wait; ok", slow, "Yes...  I can...  wait...  ok"},
        {"a,b;c-d", slow, "a,b;c-d"},  // the marks need their blanks
        {"wait...ok", plain, "wait... ok"},
        {"a  b", plain, "a b"},
        {"a   b", plain, "a  b"},
        {"Yes, I can - wait; ok", plain, "Yes, I can - wait; ok"},
        {"", slow, ""},
        {"", plain, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(format_text_style(c.text, c.style), c.expected);
    }
}

TEST(SpeechStyle, TheProgramEngineIsTheTable) {
    const TableSpeechStyleEngine engine;
    const SpeechStyle style = engine.determine_style(Emotion::Angry, PersonalityMode::Companion);
    EXPECT_EQ(style, determine_style(Emotion::Angry, PersonalityMode::Companion));
    EXPECT_EQ(engine.format_text_style("so, then", style), "so...  then");
}

}  // namespace
}  // namespace vh::voice
