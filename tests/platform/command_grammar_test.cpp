#include "platform/linux/command_grammar.hpp"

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
                                                           "up"};
    const std::vector<std::string> phrases = {"open chrome", "chrome kholo", "Open Notepad",
                                              "open notepad.", "volume up", "", "?"};
    EXPECT_THAT(grammar_phrases(phrases,
                                [&](std::string_view word) {
                                    return dictionary.contains(word);
                                }),
                ElementsAre("open chrome", "open notepad", "volume up"));
}

TEST(CommandGrammar, OneCommandOrAChainJoinedByAnd) {
    const std::vector<std::string> phrases = {"open notepad", "volume up"};
    EXPECT_EQ(jsgf_grammar(phrases),
              "#JSGF V1.0;\n"
              "grammar commands;\n"
              "public <utterance> = <command> ( and <command> )*;\n"
              "<command> = open notepad\n"
              "  | volume up;\n");
    EXPECT_EQ(jsgf_grammar({}), "");
}

}  // namespace
}  // namespace vh::platform
