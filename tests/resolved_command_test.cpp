#include "resolved_command.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vh::conversation_context {
namespace {

const std::string kOpen = "\xEE\x80\x80";
const std::string kClose = "\xEE\x80\x81";
const std::string kReplacement = "\xEF\xBF\xBD";

TEST(ResolvedCommand, PlaceholderIsTheIndexBetweenTwoPrivateUseMarks) {
    EXPECT_EQ(placeholder(1), kOpen + "1" + kClose);
    EXPECT_EQ(placeholder(12), kOpen + "12" + kClose);
}

TEST(ResolvedCommand, RenderedPutsEachValueInPlaceOfItsPlaceholder) {
    struct Case {
        std::string text;
        std::vector<std::string> values;
        std::string expected;
    };
    const Case cases[] = {
        {"open " + placeholder(2) + " and close " + placeholder(1), {"A", "U"},
         "open U and close A"},
        {placeholder(1) + placeholder(1), {"x"}, "xx"},
        {"no references", {}, "no references"},
        // A value holding placeholder-like text is inserted as it is and not rendered again.
        {"say " + placeholder(1), {placeholder(1)}, "say " + placeholder(1)},
        // Not well formed or naming no value: kept as it is.
        {"a " + placeholder(3), {"x"}, "a " + placeholder(3)},
        {"a " + kOpen + "1", {"x"}, "a " + kOpen + "1"},
        {"a " + kOpen + kClose, {"x"}, "a " + kOpen + kClose},
        {"a " + placeholder(0), {"x"}, "a " + placeholder(0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ((ResolvedCommand{c.text, c.values}.rendered()), c.expected) << c.text;
    }
}

TEST(ResolvedCommand, PlainDisarmsForgedPlaceholders) {
    const ResolvedCommand command = ResolvedCommand::plain("typed " + kOpen + "1" + kClose + " x");
    EXPECT_EQ(command.text, "typed " + kReplacement + "1" + kReplacement + " x");
    EXPECT_TRUE(command.values.empty());
    EXPECT_EQ(command.rendered(), command.text);
    EXPECT_EQ(ResolvedCommand::plain("héllo").text, "héllo");
    EXPECT_EQ(disarm_placeholder_marks(kClose + kOpen), kReplacement + kReplacement);
}

}  // namespace
}  // namespace vh::conversation_context
