#include "pipeline/chained_commands.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vh::pipeline {
namespace {

using Parts = std::vector<std::string>;

TEST(SplitChainedCommands, CutsAtMostTwoWholeCommands) {
    const intelligence::CommandRegistry registry;
    const std::vector<intelligence::CommandDefinition> plugins = {
        {"git_status", "git status", {"show git status"}}};
    struct Case {
        const char* text;
        Parts parts;
    };
    const Case cases[] = {
        {"open chrome and then open notepad", {"open chrome", "open notepad"}},
        {"open chrome then notepad", {"open chrome", "notepad"}},
        {"close chrome and also open notepad", {"close chrome", "open notepad"}},
        {"open chrome after that lock", {"open chrome", "lock"}},
        {"open chrome and notepad", {"open chrome", "open notepad"}},
        {"Open Chrome and Notepad", {"Open Chrome", "open Notepad"}},
        {"open chrome and search cats", {"open chrome", "search cats"}},
        {"open chrome and go to example.com", {"open chrome", "go to example.com"}},
        {"open chrome and git status", {"open chrome", "git status"}},
        {"open chrome and then ", {"open chrome"}},
        // A dangling "and then" is dropped, whatever its case.
        {"go to example.com and then ", {"go to example.com"}},
        {"go to example.com AND THEN", {"go to example.com"}},
        {"open chrome and notepad and then", {"open chrome", "open notepad"}},
        {" and then ", {"and then"}},
        {"chrome and open notepad", {"chrome and open notepad"}},
        {"Open Chrome Then open notepad", {"Open Chrome Then open notepad"}},
        {"tell me about salt and pepper", {"tell me about salt and pepper"}},
        {"search cats and dogs", {"search cats and dogs"}},
        {"remember bread and butter", {"remember bread and butter"}},
        {"open chrome and google maps", {"open chrome and google maps"}},
        {"opening chrome and notepad", {"opening chrome and notepad"}},
        {"  open notepad  ", {"open notepad"}},
        {"Open Chrome AND notepad", {"Open Chrome AND notepad"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(split_chained_commands(c.text, registry.vocabulary(), plugins), c.parts);
    }
}

}  // namespace
}  // namespace vh::pipeline
