#pragma once
// Numbers written into and read from text. Never locale-dependent: <charconv> only.

#include <optional>
#include <string>
#include <string_view>

namespace vh::text {

// Shortest round-trip form without exponent; a whole value has no fraction ("1"), -0.0 is
// "-0", non-finite values are "NaN", "inf" and "-inf".
std::string format_real(double value);

// Exactly `digits` decimals (a negative count is taken as none), rounding the exact binary
// value: format_fixed(0.125, 2) is "0.12", format_fixed(0.85F, 1) is "0.9". Non-finite values as
// in format_real.
std::string format_fixed(double value, int digits);

// format_fixed(value, 2).
std::string format_fixed2(double value);

// sign? (digits ("." digits?)? | "." digits) ([eE] sign? digits)?, or sign? inf|infinity|nan in
// any case, with nothing around it. Overflow gives ±inf, underflow ±0.
std::optional<double> parse_real_strict(std::string_view text);

}  // namespace vh::text
