#include "text/numbers.hpp"

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace vh::text {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct FormatCase {
    double value;
    std::string expected;
};

TEST(TextNumbers, FormatRealIsShortestRoundTripWithoutExponent) {
    const FormatCase cases[] = {
        {0.75, "0.75"},
        {1.0, "1"},
        {1.5, "1.5"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e21, "1000000000000000000000"},
        {1e-7, "0.0000001"},
        {0.0, "0"},
        {-0.0, "-0"},
        {-2.5, "-2.5"},
        {5e-324, "0." + std::string(323, '0') + "5"},
        {kNaN, "NaN"},
        {kInf, "inf"},
        {-kInf, "-inf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_real(c.value), c.expected);
    }
}

TEST(TextNumbers, FormatRealOfTheLargestDoubleIsAllDigits) {
    const std::string text = format_real(DBL_MAX);
    EXPECT_EQ(text.size(), 309U);
    EXPECT_TRUE(text.starts_with("17976931348623157")) << text;
    EXPECT_EQ(text.find_first_not_of("0123456789"), std::string::npos) << text;
    EXPECT_EQ(parse_real_strict(text), DBL_MAX);
}

TEST(TextNumbers, FormatFixed2RoundsTheExactBinaryValue) {
    const FormatCase cases[] = {
        {120.0, "120.00"},
        {0.9, "0.90"},
        {0.8333, "0.83"},
        {0.125, "0.12"},  // an exact tie goes to even
        {2.675, "2.67"},  // the double is just below 2.675
        {-1.005, "-1.00"},
        {kNaN, "NaN"},
        {kInf, "inf"},
        {-kInf, "-inf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_fixed2(c.value), c.expected);
    }
}

TEST(TextNumbers, FormatFixedWritesTheAskedDecimalsOfTheExactValue) {
    struct Case {
        double value;
        int digits;
        std::string expected;
    };
    const Case cases[] = {
        {0.85F, 1, "0.9"},         // the float is just above 0.85
        {0.70000005F, 1, "0.7"},
        {1.4499999F, 1, "1.4"},
        {0.35355339, 3, "0.354"},
        {200.0F, 4, "200.0000"},
        {2.5, 0, "2"},             // an exact tie goes to even
        {3.7, -1, "4"},            // no decimals for a negative count
        {0.1, 30, "0.100000000000000005551115123126"},
        {-0.0, 1, "-0.0"},
        {DBL_MAX, 2, std::string(format_real(DBL_MAX)) + ".00"},
        {kNaN, 3, "NaN"},
        {-kInf, 1, "-inf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(format_fixed(c.value, c.digits), c.expected);
    }
}

TEST(TextNumbers, ParseRealStrictAcceptsTheGrammar) {
    struct Case {
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {"0.75", 0.75}, {"+1.5", 1.5}, {"-2", -2.0}, {"1.", 1.0}, {".5", 0.5},
        {"1e3", 1000.0}, {"1E-2", 0.01}, {"007", 7.0}, {"-.5e+1", -5.0}, {"0e999999", 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_real_strict(c.text), c.expected) << c.text;
    }
}

TEST(TextNumbers, ParseRealStrictNonFiniteAndOutOfRange) {
    struct Case {
        const char* text;
        double expected;  // NaN stands for any NaN
    };
    const Case cases[] = {
        {"INF", kInf},
        {"-Infinity", -kInf},
        {"nan", kNaN},
        {"NaN", kNaN},
        {"1e400", kInf},
        {"-1e400", -kInf},
        {"0.00001e314", kInf},             // overflow despite the small mantissa
        {"1e99999999999999999999", kInf},  // exponent far past any range
        {"1e-400", 0.0},
        {"-1e-400", -0.0},
        {"100000e-329", 0.0},              // underflow despite the large mantissa
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto value = parse_real_strict(c.text);
        ASSERT_TRUE(value.has_value());
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(*value));
        } else {
            EXPECT_EQ(*value, c.expected);
            EXPECT_EQ(std::signbit(*value), std::signbit(c.expected));
        }
    }
}

TEST(TextNumbers, ParseRealStrictRefusesEverythingElse) {
    const char* const cases[] = {
        "", " 0.8", "0.8 ", "abc", ".", "+", "1e", "e5", "0x10", "nan(1)", "1,5",
        "infinit", "1_0", "--1", "+-1", "1e+", "1.2.3", "-", "+inf ", "1e5.0",
    };
    for (const char* text : cases) {
        EXPECT_FALSE(parse_real_strict(text).has_value()) << '"' << text << '"';
    }
}

TEST(TextNumbers, FormatRealReadsBackExactly) {
    const double values[] = {0.1, 1.0 / 3.0, 123456.789, 6.02214076e23, 1e-300, -7.25};
    for (const double value : values) {
        EXPECT_EQ(parse_real_strict(format_real(value)), value) << format_real(value);
    }
}

}  // namespace
}  // namespace vh::text
