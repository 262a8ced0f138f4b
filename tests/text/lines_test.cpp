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

// Passing ASCII blocks over counts the lines they complete and keeps the open line, so feeding can
// take over at any block.
TEST(LineAssembler, PassingCountsTheLinesAndKeepsTheOpenOne) {
    for (const Case& c : kCases) {
        for (std::size_t block = 1; block <= c.text.size() + 1; ++block) {
            for (std::size_t passed_blocks = 0; passed_blocks * block <= c.text.size();
                 ++passed_blocks) {
                LineAssembler assembler;
                Lines lines;
                std::size_t passed = 0;
                auto collect = [&](std::string_view line) { lines.emplace_back(line); };
                for (std::size_t at = 0, n = 0; at < c.text.size(); at += block, ++n) {
                    const auto piece = std::string_view(c.text).substr(at, block);
                    if (n < passed_blocks) {
                        const auto counted = assembler.pass_ascii(piece);
                        ASSERT_TRUE(counted);
                        passed += *counted;
                    } else {
                        assembler.feed(piece, collect);
                    }
                }
                assembler.finish(collect);
                ASSERT_LE(passed, c.lines.size());
                EXPECT_EQ(lines, Lines(c.lines.begin() + static_cast<std::ptrdiff_t>(passed),
                                       c.lines.end()))
                    << testing::PrintToString(c.text) << " blocks of " << block << ", passed "
                    << passed_blocks;
            }
        }
    }
    LineAssembler assembler;
    EXPECT_EQ(assembler.pass_ascii(std::string(100, '\n') + "ab\ncd"), 101U);
    EXPECT_EQ(assembler.open_line(), "cd");
    EXPECT_EQ(assembler.pass_ascii("ef"), 0U);
    EXPECT_EQ(assembler.open_line(), "cdef");
    // A block with a byte that is not ASCII, early or late, is not taken.
    EXPECT_EQ(assembler.pass_ascii("\xC3\xA9\n" + std::string(100, 'x')), std::nullopt);
    EXPECT_EQ(assembler.pass_ascii(std::string(100, 'x') + "\n\xFF"), std::nullopt);
    EXPECT_EQ(assembler.open_line(), "cdef");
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
