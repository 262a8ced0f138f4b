#pragma once
// The 8-bit value of one colour channel of a TrueColor pixel, given the channel's mask.

#include <bit>
#include <cstdint>

namespace vh::platform::x11 {

// The channel's bits shifted down and scaled to 0-255 (a 5-bit 31 becomes 255). A zero mask
// gives 0.
constexpr std::uint8_t channel_value(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const unsigned long max = mask >> shift;
    const unsigned long value = (pixel & mask) >> shift;
    return static_cast<std::uint8_t>((value * 255 + max / 2) / max);
}

}  // namespace vh::platform::x11
