// Splitting text into lines, whole and in blocks of every size.

#include "text/lines.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vh::text {
namespace {

using Lines = std::vector<std::string>;

struct Case {
    std::string text;
    Lines lines;
};

const Case kCases[] = {
    {"", {}},
    {"a", {"a"}},
    {"a\n", {"a"}},
    {"a\r\nb\n", {"a", "b"}},
    {"a\n\n", {"a", ""}},
    {"a\rb", {"a\rb"}},
    {"a\r", {"a\r"}},
    {"\n", {""}},
    {"\r\n\r\n", {"", ""}},
    {"a\r\r\nb", {"a\r", "b"}},
    {"one\ntwo\r\nthree", {"one", "two", "three"}},
};

TEST(SplitLines, FollowsTheOneLineRule) {
    for (const Case& c : kCases) {
        const auto views = split_lines(c.text);
        EXPECT_EQ(Lines(views.begin(), views.end()), c.lines) << testing::PrintToString(c.text);
    }
}

// The same text cut into blocks of every size from 1 up gives the same lines, so a line feed
// or a carriage return at a block's edge changes nothing.
TEST(LineAssembler, GivesTheSameLinesWhateverTheBlocks) {
    for (const Case& c : kCases) {
        for (std::size_t block = 1; block <= c.text.size() + 1; ++block) {
            LineAssembler assembler;
            Lines lines;
            auto collect = [&](std::string_view line) { lines.emplace_back(line); };
            for (std::size_t at = 0; at < c.text.size(); at += block) {
                assembler.feed(std::string_view(c.text).substr(at, block), collect);
            }
            assembler.finish(collect);
            EXPECT_EQ(lines, c.lines) << testing::PrintToString(c.text) << " in blocks of "
                                      << block;
        }
    }
}

TEST(LineAssembler, CanBeUsedAgainAfterFinish) {
    LineAssembler assembler;
    Lines lines;
    auto collect = [&](std::string_view line) { lines.emplace_back(line); };
    assembler.feed("first", collect);
    assembler.finish(collect);
    assembler.feed("sec", collect);
    assembler.feed("ond\n", collect);
    assembler.finish(collect);
    EXPECT_EQ(lines, (Lines{"first", "second"}));
}

}  // namespace
}  // namespace vh::text
