#include "text/same_sentence.hpp"

#include <gtest/gtest.h>

namespace vh::text {
namespace {

TEST(SameSentence, FoldsCaseWhiteSpaceAndFinalPunctuation) {
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"Ana likes tea.", "ana  likes TEA", true},
        {" Ana\tlikes tea!?", "Ana likes tea", true},
        {"Ana likes tea, ", "Ana likes tea", true},
        {"ÉTÉ est chaud", "été est chaud.", true},
        {"Ana likes green tea", "Ana likes tea", false},
        {"Ana. likes tea", "Ana likes tea", false},
        {"", "...", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(same_sentence(c.a, c.b), c.same) << c.a << " | " << c.b;
    }
    EXPECT_EQ(sentence_key("  Ana   Likes Tea. "), "ana likes tea");
}

}  // namespace
}  // namespace vh::text
