#include <gtest/gtest.h>

#include "platform/linux/x11/latin1.hpp"
#include "platform/linux/x11/pixel_masks.hpp"

namespace vh::platform::x11 {
namespace {

TEST(X11PixelMasks, ChannelsScaleToEightBits) {
    struct Case {
        unsigned long pixel;
        unsigned long mask;
        std::uint8_t value;
    };
    const Case cases[] = {
        {0xCC3344, 0xFF0000, 0xCC},  // 8-bit channels: the bits as they are
        {0xCC3344, 0x00FF00, 0x33},
        {0xCC3344, 0x0000FF, 0x44},
        {0xF800, 0xF800, 0xFF},  // RGB565: 5-bit full red
        {0x07E0, 0x07E0, 0xFF},  // 6-bit full green
        {0x0010, 0x001F, 0x84},  // 16 of 31 -> 132
        {0x0000, 0x001F, 0x00},
        {0x3FF00000, 0x3FF00000, 0xFF},  // 10-bit channel
        {0xFFFFFF, 0, 0},                // no mask
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(channel_value(c.pixel, c.mask), c.value);
    }
}

TEST(X11Latin1, ConvertsBothWays) {
    EXPECT_EQ(latin1_to_utf8("caf\xE9 \xFF"), "café ÿ");
    EXPECT_EQ(latin1_to_utf8(""), "");
    EXPECT_EQ(utf8_to_latin1("café ÿ"), "caf\xE9 \xFF");
    EXPECT_EQ(utf8_to_latin1("héllo ✓"), "h\xE9llo ?");
    EXPECT_EQ(utf8_to_latin1("a\xFFz"), "a?z");  // malformed UTF-8
    EXPECT_EQ(utf8_to_latin1("😀"), "?");
}

}  // namespace
}  // namespace vh::platform::x11
