#include "text/numbers.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

namespace vh::text {

namespace {

// Large enough for any double in shortest fixed notation: DBL_MAX has 309 integer digits, and
// the smallest subnormal is "0." followed by 323 zeros and a 5; plus a sign. A fixed number of
// decimals needs at most the integer digits, the sign, the point and those decimals.
constexpr std::size_t kFixedBufferSize = 400;

std::optional<std::string> non_finite_text(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    return std::nullopt;
}

// The shortest round-trip fixed form, or exactly `digits` decimals when given.
std::string fixed_text(double value, std::optional<int> digits) {
    if (auto text = non_finite_text(value)) return *text;
    std::string buffer(kFixedBufferSize + static_cast<std::size_t>(digits.value_or(0)), '\0');
    char* const first = buffer.data();
    char* const last = first + buffer.size();
    const auto [end, ec] =
        digits ? std::to_chars(first, last, value, std::chars_format::fixed, *digits)
               : std::to_chars(first, last, value, std::chars_format::fixed);
    if (ec != std::errc{}) return {};  // cannot happen: the buffer fits every double
    buffer.resize(static_cast<std::size_t>(end - first));
    return buffer;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool equals_ignoring_ascii_case(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char folded = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (folded != lower[i]) return false;
    }
    return true;
}

// The parts of a text that matched the real-number grammar.
struct RealParts {
    bool negative = false;
    bool special = false;      // inf, infinity or nan
    std::string_view whole;    // digits before the point
    std::string_view fraction; // digits after the point
    std::int64_t exponent = 0; // saturated far beyond any double's range
};

std::string_view take_digits(std::string_view text, std::size_t& pos) {
    const std::size_t start = pos;
    while (pos < text.size() && is_digit(text[pos])) ++pos;
    return text.substr(start, pos - start);
}

// sign? ( digits ("." digits?)? | "." digits ) ([eE] sign? digits)?, or sign? inf|infinity|nan.
std::optional<RealParts> match_real(std::string_view text) {
    RealParts parts;
    std::size_t pos = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        parts.negative = text[pos] == '-';
        ++pos;
    }
    const std::string_view rest = text.substr(pos);
    if (equals_ignoring_ascii_case(rest, "inf") || equals_ignoring_ascii_case(rest, "infinity") ||
        equals_ignoring_ascii_case(rest, "nan")) {
        parts.special = true;
        return parts;
    }

    parts.whole = take_digits(text, pos);
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        parts.fraction = take_digits(text, pos);
    }
    if (parts.whole.empty() && parts.fraction.empty()) return std::nullopt;

    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        bool negative_exponent = false;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
            negative_exponent = text[pos] == '-';
            ++pos;
        }
        const std::string_view digits = take_digits(text, pos);
        if (digits.empty()) return std::nullopt;
        constexpr std::int64_t kCap = 1'000'000'000;
        for (const char d : digits) {
            parts.exponent = std::min(kCap, parts.exponent * 10 + (d - '0'));
        }
        if (negative_exponent) parts.exponent = -parts.exponent;
    }
    if (pos != text.size()) return std::nullopt;
    return parts;
}

// The decimal exponent of the first significant digit (2 for "123", -1 for "0.5"). Only asked
// when from_chars reports the value out of range, so at least one digit is not zero.
std::int64_t leading_exponent(const RealParts& parts) {
    const auto whole_nonzero = parts.whole.find_first_not_of('0');
    if (whole_nonzero != std::string_view::npos) {
        return parts.exponent + static_cast<std::int64_t>(parts.whole.size() - whole_nonzero) - 1;
    }
    const auto fraction_nonzero = parts.fraction.find_first_not_of('0');
    return parts.exponent - static_cast<std::int64_t>(fraction_nonzero) - 1;
}

}  // namespace

std::string format_real(double value) { return fixed_text(value, std::nullopt); }

std::string format_fixed(double value, int digits) {
    return fixed_text(value, std::max(digits, 0));
}

std::string format_fixed2(double value) { return format_fixed(value, 2); }

std::optional<double> parse_real_strict(std::string_view text) {
    const auto parts = match_real(text);
    if (!parts) return std::nullopt;

    if (!text.empty() && text.front() == '+') text.remove_prefix(1);  // from_chars takes no '+'
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Too large becomes infinity and too small zero, keeping the sign.
        value = leading_exponent(*parts) >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
        return parts->negative ? -value : value;
    }
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace vh::text
