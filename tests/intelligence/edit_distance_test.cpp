#include "intelligence/edit_distance.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vh::intelligence {
namespace {

// The whole table, as the textbook writes it.
std::size_t reference_distance(const std::vector<char32_t>& a, const std::vector<char32_t>& b) {
    std::vector<std::vector<std::size_t>> table(a.size() + 1,
                                                std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) table[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) table[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t substitute = table[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            table[i][j] = std::min({substitute, table[i - 1][j] + 1, table[i][j - 1] + 1});
        }
    }
    return table[a.size()][b.size()];
}

std::vector<char32_t> points(std::u32string_view text) { return {text.begin(), text.end()}; }

TEST(EditDistance, KnownPairs) {
    struct Case {
        std::u32string a;
        std::u32string b;
        std::size_t distance;
    };
    const Case cases[] = {
        {U"", U"", 0},
        {U"", U"abc", 3},
        {U"kitten", U"sitting", 3},
        {U"lok screen", U"lock screen", 1},
        {U"é", U"e", 1},
        {U"İstanbul", U"istanbul", 1},
        {U"open chrome", U"open chrome", 0},
        // A long text against a short phrase: every code point of the text but the phrase's goes.
        {std::u32string(200, U'x') + U"open" + std::u32string(100, U'y'), U"open", 300},
    };
    EditDistance distance;
    for (const Case& c : cases) {
        EXPECT_EQ(distance.within(points(c.a), points(c.b), c.distance), c.distance);
        EXPECT_EQ(distance.within(points(c.b), points(c.a), c.distance), c.distance);
        if (c.distance > 0) {
            EXPECT_EQ(distance.within(points(c.a), points(c.b), c.distance - 1), std::nullopt);
        }
    }
}

// Generated pairs on both sides of the one-word bound (64 code points), over a small alphabet
// with non-ASCII code points so that matches are frequent; every limit around the distance.
TEST(EditDistance, AgreesWithTheWholeTable) {
    const std::u32string alphabet = U"ab é€𝄞";
    std::mt19937 random(17);
    const auto generate = [&](std::size_t length) {
        std::vector<char32_t> text(length);
        for (auto& cp : text) cp = alphabet[random() % alphabet.size()];
        return text;
    };
    const std::size_t lengths[] = {0, 1, 2, 7, 31, 63, 64, 65, 90, 300};
    EditDistance distance;
    for (const std::size_t a_length : lengths) {
        for (const std::size_t b_length : lengths) {
            const std::vector<char32_t> a = generate(a_length);
            const std::vector<char32_t> b = generate(b_length);
            const std::size_t expected = reference_distance(a, b);
            SCOPED_TRACE(std::to_string(a_length) + " x " + std::to_string(b_length));
            for (std::size_t limit = expected > 2 ? expected - 2 : 0; limit <= expected + 2;
                 ++limit) {
                const auto found = distance.within(a, b, limit);
                if (expected <= limit) {
                    EXPECT_EQ(found, expected) << "limit " << limit;
                } else {
                    EXPECT_EQ(found, std::nullopt) << "limit " << limit;
                }
            }
        }
    }
}

}  // namespace
}  // namespace vh::intelligence
