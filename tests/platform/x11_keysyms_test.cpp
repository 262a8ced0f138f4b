#include "platform/linux/x11/vk_keysyms.hpp"

#include <gtest/gtest.h>

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

namespace vh::platform::x11 {
namespace {

TEST(X11Keysyms, EveryCodeOfTheTableHasItsKeysym) {
    struct Case {
        VirtualKey vk;
        unsigned long keysym;
    };
    const Case cases[] = {
        {0x08, XK_BackSpace},    {0x09, XK_Tab},          {0x0D, XK_Return},
        {0x1B, XK_Escape},       {0x20, XK_space},        {0x10, XK_Shift_L},
        {0x11, XK_Control_L},    {0x12, XK_Alt_L},        {0x30, XK_0},
        {0x39, XK_9},            {0x41, XK_a},            {0x5A, XK_z},
        {0x4D, XK_m},            {0xBA, XK_semicolon},    {0xBB, XK_equal},
        {0xBC, XK_comma},        {0xBD, XK_minus},        {0xBE, XK_period},
        {0xBF, XK_slash},        {0xC0, XK_grave},        {0xDB, XK_bracketleft},
        {0xDC, XK_backslash},    {0xDD, XK_bracketright}, {0xDE, XK_apostrophe},
        {0xAD, XF86XK_AudioMute}, {0xAE, XF86XK_AudioLowerVolume},
        {0xAF, XF86XK_AudioRaiseVolume},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vk);
        EXPECT_EQ(keysym_for_vk(c.vk), c.keysym);
    }
}

TEST(X11Keysyms, CodesOutsideTheTableHaveNone) {
    for (const VirtualKey vk : {0x00, 0x2F, 0x3A, 0x40, 0x5B, 0x61, 0x73, 0xAC, 0xB0, 0xC1, 0xDF,
                                0x100}) {
        SCOPED_TRACE(vk);
        EXPECT_EQ(keysym_for_vk(vk), std::nullopt);
    }
}

}  // namespace
}  // namespace vh::platform::x11
