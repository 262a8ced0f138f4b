#include "intelligence/emotional_intelligence.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "voice/persona_cases.hpp"

namespace vh::intelligence::emotional_intelligence {
namespace {

using test::stored_history;

TEST(EmotionalIntelligence, FirstMatchOfToneThenTextThenRecentTurns) {
    struct Case {
        std::optional<std::string> tone;
        std::string text;
        std::vector<std::string> user_history;  // most recent first
        EmotionalState expected;
    };
    const Case cases[] = {
        {"excited_high_pitch", "it is broken", {}, EmotionalState::Excited},
        {"stressed_high_pitch", "thanks", {}, EmotionalState::Stressed},
        {"Laughing", "", {}, EmotionalState::Happy},
        {"calm_monotone", "run the tests", {}, EmotionalState::Focused},
        {"low_sad_pitch", "", {}, EmotionalState::Neutral},
        {std::nullopt, "this is perfect!", {}, EmotionalState::Excited},
        {std::nullopt, "perfect", {}, EmotionalState::Happy},
        {std::nullopt, "I am late for the build", {}, EmotionalState::Stressed},
        {std::nullopt, "it is broken, thanks", {}, EmotionalState::Frustrated},
        {std::nullopt, "How do I exit vim", {}, EmotionalState::Confused},
        {std::nullopt, "hello", {"stop", "stop", "stop"}, EmotionalState::Frustrated},
        {std::nullopt, "hello", {"stop", "stop", "halt"}, EmotionalState::Neutral},
        {std::nullopt, "hello", {"error one", "an error", "error again and again"},
         EmotionalState::Frustrated},
        // Identical but ten bytes long, and only two user turns: neither rule applies.
        {std::nullopt, "hello", {"stop it no", "stop it no", "stop it no"},
         EmotionalState::Neutral},
        {std::nullopt, "hello", {"stop", "stop"}, EmotionalState::Neutral},
        // The text decides before the turns.
        {std::nullopt, "nice", {"stop", "stop", "stop"}, EmotionalState::Happy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tone.value_or("no tone") + " / " + c.text);
        const auto tone = c.tone ? std::optional<std::string_view>(*c.tone) : std::nullopt;
        EXPECT_EQ(detect_emotion(tone, c.text, stored_history(c.user_history)), c.expected);
    }
}

TEST(EmotionalIntelligence, AdaptResponsePutsTheStatesOpeningBeforeTheUntrimmedText) {
    struct Case {
        EmotionalState state;
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {EmotionalState::Happy, "Done.", "Fantastic! \xF0\x9F\x98\x8A\n\nDone."},
        {EmotionalState::Excited, " Done. ", "Fantastic! \xF0\x9F\x98\x8A\n\n Done. "},
        {EmotionalState::Frustrated, "Done.",
         "I apologize for the frustration. Let's solve this immediately:\n\nDone."},
        {EmotionalState::Confused, "", "Let me break this down simply to clarify:\n\n"},
        {EmotionalState::Stressed, "Done.",
         "Take a breath, I'm here to help you get this done. Let's go through it "
         "step-by-step:\n\nDone."},
        {EmotionalState::Focused, "", ""},
        {EmotionalState::Focused, " Done. ", " Done. "},
        {EmotionalState::Neutral, "Done.", "Done."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(adapt_response(c.state, c.text), c.expected);
    }
}

}  // namespace
}  // namespace vh::intelligence::emotional_intelligence
