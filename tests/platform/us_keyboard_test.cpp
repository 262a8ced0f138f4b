#include "platform/us_keyboard.hpp"

#include <gtest/gtest.h>

namespace vh::platform {
namespace {

TEST(UsKeyboard, GivesTheKeyAndShiftOfEachCharacter) {
    const struct {
        char32_t c;
        VirtualKey vk;
        bool shift;
    } cases[] = {
        {U'a', 0x41, false}, {U'z', 0x5A, false}, {U'Q', 0x51, true},  {U'0', 0x30, false},
        {U'9', 0x39, false}, {U')', 0x30, true},  {U'!', 0x31, true},  {U'(', 0x39, true},
        {U' ', 0x20, false}, {U'\t', 0x09, false}, {U'\n', 0x0D, false}, {U'\r', 0x0D, false},
        {U'\b', 0x08, false}, {U';', 0xBA, false}, {U':', 0xBA, true},  {U'=', 0xBB, false},
        {U'+', 0xBB, true},  {U'-', 0xBD, false}, {U'_', 0xBD, true},  {U'/', 0xBF, false},
        {U'?', 0xBF, true},  {U'`', 0xC0, false}, {U'~', 0xC0, true},  {U'\\', 0xDC, false},
        {U'|', 0xDC, true},  {U'\'', 0xDE, false}, {U'"', 0xDE, true},  {U'}', 0xDD, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.c));
        EXPECT_EQ(us_layout_key_for_char(c.c), (CharKey{c.vk, c.shift}));
    }
}

TEST(UsKeyboard, HasNoKeyForOtherCharacters) {
    for (char32_t c : {U'\0', U'\x01', U'\x1b', U'\x7f', U'é', U'€', U'😀'}) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        EXPECT_EQ(us_layout_key_for_char(c), std::nullopt);
    }
}

TEST(UsKeyboard, NamedKeysAreTheWindowsCodes) {
    EXPECT_EQ(vk::letter('c'), 0x43);
    EXPECT_EQ(vk::letter('C'), vk::C);
    EXPECT_EQ(vk::digit(7), 0x37);
    EXPECT_EQ(vk::Control, 0x11);
    EXPECT_EQ(vk::VolumeUp, 175);
    EXPECT_EQ(vk::VolumeDown, 174);
    EXPECT_EQ(vk::VolumeMute, 173);
}

}  // namespace
}  // namespace vh::platform
