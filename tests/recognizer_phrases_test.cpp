#include "recognizer_phrases.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "control/emergency_stop.hpp"
#include "database/store_fixture.hpp"
#include "intelligence/entity_extractor.hpp"
#include "intelligence/intent_engine.hpp"
#include "pipeline/task_control.hpp"
#include "voice/personality_engine.hpp"
#include "voice/voice_preferences.hpp"

namespace vh::recognizer_phrases {
namespace {

using intelligence::CommandDefinition;
using ::testing::Contains;

std::size_t position(const std::vector<std::string>& phrases, std::string_view phrase) {
    return static_cast<std::size_t>(std::find(phrases.begin(), phrases.end(), phrase) -
                                    phrases.begin());
}

TEST(RecognizerPhrases, GathersEveryListOnceInOrder) {
    const intelligence::CommandRegistry registry;
    const std::vector<CommandDefinition> plugins = {
        {"play_music", "play music", {"start music", "open notepad"}}};
    const std::vector<std::string> phrases = assemble(registry.commands(), plugins);

    EXPECT_EQ(phrases.front(), "open chrome");
    EXPECT_EQ(phrases[1], "launch chrome");
    EXPECT_EQ(std::set<std::string>(phrases.begin(), phrases.end()).size(), phrases.size());
    // Built-ins, then plug-ins (a phrase already there is not repeated), then the fixed lists.
    const std::vector<std::string_view> in_order = {"chrome kholo", "search file", "play music",
                                                    "start music",  "stop",        "how long left",
                                                    "stop everything", "friendly mode",
                                                    "speak slower", "use emma voice"};
    for (std::size_t i = 1; i < in_order.size(); ++i) {
        SCOPED_TRACE(in_order[i]);
        EXPECT_LT(position(phrases, in_order[i - 1]), position(phrases, in_order[i]));
        EXPECT_LT(position(phrases, in_order[i]), phrases.size());
    }
    // Last, the beginnings of the commands that take the user's own words.
    const std::vector<std::string> openings(phrases.end() - 4, phrases.end());
    EXPECT_THAT(openings, ::testing::ElementsAre("remember that ...", "remember ...",
                                                 "search for ...", "search ..."));
    for (const CommandDefinition& definition : registry.commands()) {
        EXPECT_THAT(phrases, Contains(definition.phrase));
        for (const std::string& synonym : definition.synonyms) {
            EXPECT_THAT(phrases, Contains(synonym));
        }
    }
}

// The lists are the ones the matching code reads: every phrase of them is acted on.
using ExposedPhrases = test::OpenStoreTest;

TEST_F(ExposedPhrases, EachListIsWhatItsMatcherReads) {
    for (const std::string_view phrase : pipeline::kTaskControlPhrases) {
        EXPECT_TRUE(pipeline::is_task_control_phrase(phrase)) << phrase;
    }
    for (const std::string_view phrase : control::kEmergencyPhrases) {
        EXPECT_TRUE(control::is_emergency_command(phrase)) << phrase;
    }
    for (const std::string_view phrase : voice::personality_switch_phrases()) {
        EXPECT_TRUE(voice::detect_switch_command(phrase)) << phrase;
    }
    // Each opening followed by words is the command that keeps those words.
    const intelligence::CommandRegistry registry;
    for (const std::string_view opening : intelligence::kRememberOpenings) {
        const auto request = registry.parse_intent(std::string(opening) + "my car is blue", {});
        ASSERT_TRUE(request) << opening;
        EXPECT_EQ(request->action_id, "store_memory") << opening;
        EXPECT_EQ(request->args.at("content"), "my car is blue") << opening;
    }
    for (const std::string_view opening : intelligence::kWebSearchPrefixes) {
        const auto request = registry.parse_intent(std::string(opening) + "weather", {});
        ASSERT_TRUE(request) << opening;
        EXPECT_EQ(request->action_id, "search_web") << opening;
        EXPECT_EQ(request->args.at("query"), "weather") << opening;
    }
    const std::vector<std::string_view> voice_phrases = voice::VoicePreferences::command_phrases();
    const std::vector<std::string_view> switches = voice::personality_switch_phrases();
    ASSERT_GT(voice_phrases.size(), switches.size());
    EXPECT_TRUE(std::equal(switches.begin(), switches.end(), voice_phrases.begin()));
    for (const std::string_view phrase : voice_phrases) {
        voice::VoicePreferences preferences;
        EXPECT_TRUE(voice::VoicePreferences::handle_voice_commands(preferences, phrase, db))
            << phrase;
    }
}

}  // namespace
}  // namespace vh::recognizer_phrases
