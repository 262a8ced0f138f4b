#include "intelligence/text_cut.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "resolved_command.hpp"

namespace vh::intelligence {
namespace {

TEST(TextCut, RemoveDeletesEveryOccurrenceWithoutSearchingTheResultAgain) {
    Cut cut("open reopen x");
    cut.remove("open ");
    EXPECT_EQ(cut.text(), "rex");
    EXPECT_EQ(cut.runs(), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{5, 7}, {12, 13}}));

    Cut nested("aabb");
    nested.remove("ab");  // "ab" is formed again by the removal, and stays
    EXPECT_EQ(nested.text(), "ab");
}

TEST(TextCut, StripAndTrimKeepTheIndexOfEachByte) {
    Cut cut(" reddit web web ");
    cut.trim();
    EXPECT_TRUE(cut.strip_suffix(" web"));
    EXPECT_TRUE(cut.strip_suffix(" web"));
    EXPECT_FALSE(cut.strip_suffix(" web"));
    EXPECT_FALSE(cut.strip_prefix("web"));
    EXPECT_EQ(cut.text(), "reddit");
    EXPECT_EQ(cut.runs(), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 7}}));
    cut.remove("reddit");
    EXPECT_TRUE(cut.empty());
    EXPECT_TRUE(cut.runs().empty());
}

TEST(TextCut, RenderTakesValuesFromTheReceivedText) {
    struct Case {
        std::string received;
        std::string remove;  // removed from N before rendering
        std::vector<std::string> values;
        std::string expected;
    };
    const Case cases[] = {
        {"Go To Example.com.", "go to ", {}, "Example.com"},
        {"a,  b", "", {}, "a,  b"},                         // the gap between words comes back
        {"My Piles, please", "please", {}, "My files, "},   // fix-up kept; the kept space too
        {"X drop Y", "drop", {}, "X  Y"},                   // joined as in N
        {"İstanbul trip", "trip", {}, "İstanbul "},
        {"read " + conversation_context::placeholder(1), "read ", {"The Page"}, "The Page"},
        // Dots that begin the value's first word belong to it; others before it do not.
        {"open ./report.pdf", "open ", {}, "./report.pdf"},
        {"open ../../etc/passwd.", "open ", {}, "../../etc/passwd"},
        {"say ,hello", "say ", {}, "hello"},
    };
    for (const auto& c : cases) {
        const NormalisedText normalised = normalise(c.received);
        const ArgumentSource source(c.received, normalised, c.values);
        Cut cut(normalised.text);
        cut.remove(c.remove);
        EXPECT_EQ(source.render(cut), c.expected) << c.received;
    }
}

TEST(TextCut, RenderWholeIsTheTrimmedTypedText) {
    const std::string received = "  summarize " + conversation_context::placeholder(1) + " ";
    const NormalisedText normalised = normalise(received);
    const std::vector<std::string> values = {"it works"};
    // Without the typed words the value stands in for them.
    EXPECT_EQ(ArgumentSource(received, normalised, values).render_whole(), "summarize it works");
    const ArgumentSource typed(received, normalised, values, {"this"});
    EXPECT_EQ(typed.render_whole(), "summarize this");
    Cut cut(normalised.text);
    cut.remove("summarize ");
    EXPECT_EQ(typed.render(cut), "it works");
    EXPECT_EQ(typed.render_typed(cut), "this");
}

}  // namespace
}  // namespace vh::intelligence
