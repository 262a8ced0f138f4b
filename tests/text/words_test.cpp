// Whole-word matching over names.

#include "text/words.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vh::text {
namespace {

using Words = std::vector<std::string>;

TEST(Words, AreLowerCasedRunsOfLettersAndDigits) {
    EXPECT_EQ(words_of("Google-Chrome"), (Words{"google", "chrome"}));
    EXPECT_EQ(words_of("  org.gnome.Calculator.desktop "),
              (Words{"org", "gnome", "calculator", "desktop"}));
    EXPECT_EQ(words_of("ÉDITEUR_2 de texte"), (Words{"éditeur", "2", "de", "texte"}));
    EXPECT_EQ(words_of("--"), Words{});
    EXPECT_EQ(words_of("bad\xFFname"), (Words{"bad", "name"}));
}

TEST(Words, MatchOnlyWholeAndSideBySide) {
    struct Case {
        const char* haystack;
        const char* needle;
        bool match;
    };
    const Case cases[] = {
        {"GNOME Calculator", "calculator", true},
        {"GNOME Calculator", "gnome calculator", true},
        {"GNOME Calculator", "calc", false},
        {"Brave New World", "brave", true},
        {"the knowledge base", "edge", false},
        {"a b c", "a c", false},
        {"a b c", "c b", false},
        {"anything", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(contains_words(words_of(c.haystack), words_of(c.needle)), c.match)
            << c.haystack << " / " << c.needle;
    }
}

}  // namespace
}  // namespace vh::text
