#pragma once
// Numbers written into and read from text. Never locale-dependent: <charconv> only.

#include <optional>
#include <string>
#include <string_view>

namespace vh::text {

// Shortest round-trip form without exponent; a whole value has no fraction ("1"), -0.0 is
// "-0", non-finite values are "NaN", "inf" and "-inf".
std::string format_real(double value);

// Exactly two decimals, rounding the exact binary value ("0.12" for 0.125).
std::string format_fixed2(double value);

// sign? (digits ("." digits?)? | "." digits) ([eE] sign? digits)?, or sign? inf|infinity|nan in
// any case, with nothing around it. Overflow gives ±inf, underflow ±0.
std::optional<double> parse_real_strict(std::string_view text);

}  // namespace vh::text
