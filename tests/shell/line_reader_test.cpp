#include "shell/headless/line_reader.hpp"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vh::shell::headless {
namespace {

// Every line read from `input`, each cut to `keep` bytes.
std::vector<std::string> read_all(const std::string& input, std::size_t keep) {
    std::istringstream stream(input);
    std::vector<std::string> lines;
    std::string line;
    while (read_capped_line(stream, line, keep)) lines.push_back(line);
    return lines;
}

TEST(ShellLineReader, KeepsTheStartOfALongLineAndReadsTheNextWhole) {
    struct Case {
        std::string input;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"\n", {""}},
        {"abc\nde\n", {"abc", "de"}},
        {"abcdefgh\nxy", {"abcd", "xy"}},  // the last line needs no line break
        {std::string(100'000, 'z') + "\nok\n", {"zzzz", "ok"}},
        {"a\r\n\n", {"a\r", ""}},  // only the line feed ends a line
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read_all(c.input, 4), c.lines) << c.input.substr(0, 20);
    }
}

TEST(ShellLineReader, AfterTheEndNothingMoreIsRead) {
    std::istringstream stream("one");
    std::string line = "stale";
    ASSERT_TRUE(read_capped_line(stream, line, 10));
    EXPECT_EQ(line, "one");
    EXPECT_FALSE(read_capped_line(stream, line, 10));
    EXPECT_TRUE(line.empty());
}

}  // namespace
}  // namespace vh::shell::headless
