// The rule-based memory extractor and the word capitaliser.

#include "intelligence/memory_extraction.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vh::intelligence::memory_engine {
namespace {

TEST(MemoryExtraction, EachRuleGivesItsMemory) {
    struct Case {
        std::string input;
        std::optional<ExtractedMemory> expected;
    };
    const Case cases[] = {
        {"My name is tessaly.", ExtractedMemory{"User name is Tessaly", {"fact"}, 0.9}},
        {"My name is Bob?.", ExtractedMemory{"User name is Bob?", {"fact"}, 0.9}},
        {"My name is anne  marie", ExtractedMemory{"User name is Anne Marie", {"fact"}, 0.9}},
        {"My name is élodie", ExtractedMemory{"User name is Élodie", {"fact"}, 0.9}},
        {"My name is ßen", ExtractedMemory{"User name is SSen", {"fact"}, 0.9}},
        {"Remember that I prefer dark mode",
         ExtractedMemory{"User prefers dark mode", {"preference"}, 0.6}},
        {"remember: i like green tea?",
         ExtractedMemory{"User likes green tea", {"preference"}, 0.6}},
        {"i like i like jazz", ExtractedMemory{"User likes jazz", {"preference"}, 0.6}},
        {"Tessaly is my colleague",
         ExtractedMemory{"Tessaly is User's colleague", {"fact", "relationship"}, 0.8}},
        {"my boss is tessaly",
         ExtractedMemory{"Tessaly is User's boss", {"fact", "relationship"}, 0.8}},
        {"Tessaly is my brother-in-law",
         ExtractedMemory{"Tessaly is User's brother", {"fact", "relationship"}, 0.8}},
        // "boss" is tried before "friend", so the first form of boss matches.
        {"my friend is my boss",
         ExtractedMemory{"My Friend is User's boss", {"fact", "relationship"}, 0.8}},
        {"Remember to call the bank.", ExtractedMemory{"To call the bank", {"fact"}, 0.5}},
        {"  REMEMBER Élan vital  ", ExtractedMemory{"Élan vital", {"fact"}, 0.5}},
        {"call the bank", std::nullopt},
        {"remember", std::nullopt},
        // Nothing to remember: no memory (not "That" or "Remember:").
        {"remember that   ", std::nullopt},
        {"remember:   ", std::nullopt},
        {"REMEMBER:", std::nullopt},
        {"remember:tea", ExtractedMemory{"Tea", {"fact"}, 0.5}},
        {"ok?.", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(extract_memory_locally(c.input), c.expected) << c.input;
    }
}

TEST(MemoryExtraction, TitleCaseCapitalisesEachWordAndJoinsWithOneBlank) {
    struct Case {
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {"new  york city", "New York City"},
        {"  a b ", "A B"},
        {"", ""},
        {"   ", ""},
        {"ßen mcDONALD", "SSen McDONALD"},
        {"élodie\tand\u00a0anne", "Élodie And Anne"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(title_case(c.input), c.expected) << c.input;
    }
}

}  // namespace
}  // namespace vh::intelligence::memory_engine
