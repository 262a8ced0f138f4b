#include "platform/linux/command_grammar.hpp"

#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vh::platform {
namespace {

using ::testing::ElementsAre;

TEST(CommandGrammar, SpokenFormKeepsWhatCanBeSaid) {
    const std::pair<const char*, const char*> cases[] = {
        {"Open Notepad", "open notepad"},
        {"  how long left?  ", "how long left"},
        {"What's on my screen", "what's on my screen"},
        {"yesterday's article", "yesterday's article"},
        {"'quoted' words", "quoted words"},
        {"set-up my machine", "setup my machine"},
        {"?!", ""},
        {"caf\xC3\xA9 au lait", "caf au lait"},
    };
    for (const auto& [phrase, form] : cases) EXPECT_EQ(spoken_form(phrase), form) << phrase;
}

TEST(CommandGrammar, LeavesOutPhrasesWithUnknownWordsAndRepeats) {
    const std::set<std::string, std::less<>> dictionary = {"open", "chrome", "notepad", "volume",
                                                           "up", "search", "for", "remember"};
    const std::vector<std::string> phrases = {
        "open chrome", "chrome kholo", "Open Notepad", "open notepad.", "volume up", "", "?",
        "search for ...", "search for", "Search for ...", "remember kholo ...", "..."};
    const GrammarPhrases kept = grammar_phrases(
        phrases, [&](std::string_view word) { return dictionary.contains(word); });
    EXPECT_THAT(kept.commands, ElementsAre("open chrome", "open notepad", "volume up", "search for"));
    EXPECT_THAT(kept.openings, ElementsAre("search for"));
}

TEST(CommandGrammar, OneCommandOrAChainJoinedByAndOrAnOpeningWithFreeWords) {
    GrammarPhrases phrases{{"open notepad", "volume up"}, {}};
    EXPECT_EQ(jsgf_grammar(phrases),
              "#JSGF V1.0;\n"
              "grammar commands;\n"
              "public <utterance> = <command> ( and <command> )*;\n"
              "<command> = open notepad\n"
              "  | volume up;\n");

    phrases.openings = {"search for", "remember"};
    EXPECT_EQ(jsgf_grammar(phrases),
              "#JSGF V1.0;\n"
              "grammar commands;\n"
              "public <utterance> = <command> ( and <command> )* | <opening> <free>+;\n"
              "<command> = open notepad\n"
              "  | volume up;\n"
              "<opening> = search for\n"
              "  | remember;\n"
              "<free> = open\n"
              "  | notepad\n"
              "  | volume\n"
              "  | up\n"
              "  | search\n"
              "  | for\n"
              "  | remember;\n");

    EXPECT_EQ(jsgf_grammar(GrammarPhrases{{}, {"remember"}}),
              "#JSGF V1.0;\n"
              "grammar commands;\n"
              "public <utterance> = <opening> <free>+;\n"
              "<opening> = remember;\n"
              "<free> = remember;\n");
    EXPECT_EQ(jsgf_grammar({}), "");
}

// Only a hypothesis that is not a chain of whole commands and goes on past an opening has free
// words; the longest opening it begins with is the command's beginning.
TEST(CommandGrammar, AnOpeningIsFoundOnlyWhereFreeWordsFollowIt) {
    const GrammarPhrases phrases{{"search for", "volume up", "mute"},
                                 {"search", "search for", "remember that", "remember"}};
    const std::pair<const char*, std::optional<MatchedOpening>> cases[] = {
        {"search for weather", MatchedOpening{"search for", 2}},
        {"search weather", MatchedOpening{"search", 1}},
        {"remember that my car is blue", MatchedOpening{"remember that", 2}},
        {"remember  my car", MatchedOpening{"remember", 1}},
        {"search for", std::nullopt},               // the whole command
        {"search for and volume up", std::nullopt},  // a chain of whole commands
        {"search for and the weather", MatchedOpening{"search for", 2}},
        {"remember", std::nullopt},                 // an opening alone
        {"volume up and mute", std::nullopt},
        {"what is the time", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [hypothesis, opening] : cases) {
        EXPECT_EQ(matched_opening(phrases, hypothesis), opening) << hypothesis;
    }
}

}  // namespace
}  // namespace vh::platform
