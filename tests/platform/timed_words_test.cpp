#include "platform/linux/timed_words.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vh::platform {
namespace {

TEST(TimedWords, PronunciationMarksAreDroppedOnlyWhenTheyAreOne) {
    const struct {
        const char* word;
        const char* expected;
    } cases[] = {
        {"to(3)", "to"},          {"read(2)", "read"},   {"to", "to"},
        {"(3)", "(3)"},           {"to()", "to()"},      {"to(x)", "to(x)"},
        {"to(12)", "to"},         {"<sil>", "<sil>"},    {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(without_pronunciation_mark(c.word), c.expected) << c.word;
    }
}

// "remember that my car is blue" as a general pass might segment it; the grammar's "that" ended
// at frame 59, so the free words begin at frame 60.
TEST(TimedWords, TheWordsSaidMostlyAfterTheCutAreTaken) {
    const std::vector<TimedWord> heard = {{"remember", 10, 40}, {"that", 41, 58},
                                          {"my", 59, 70},       {"calories", 71, 120},
                                          {"blue(2)", 121, 150}};
    const struct {
        const char* name;
        std::vector<TimedWord> words;
        int frame;
        const char* expected;
    } cases[] = {
        {"cut between words", heard, 60, "my calories blue"},
        {"the general model's word straddles the cut, mostly after it",
         {{"remember", 10, 45}, {"that's", 46, 66}, {"my", 67, 80}},
         52,
         "that's my"},
        {"straddles the cut, mostly before it",
         {{"remember", 10, 45}, {"that's", 46, 66}, {"my", 67, 80}},
         57,
         "my"},
        {"middle exactly at the cut", {{"a", 10, 20}, {"b", 21, 31}}, 26, "b"},
        {"middle half a frame before the cut", {{"a", 10, 20}, {"b", 21, 30}}, 26, ""},
        {"cut before every word", heard, 0, "remember that my calories blue"},
        {"cut after every word", heard, 200, ""},
        {"no words", {}, 10, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(words_after(c.words, c.frame), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace vh::platform
