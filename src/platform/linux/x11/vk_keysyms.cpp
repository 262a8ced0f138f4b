#include "platform/linux/x11/vk_keysyms.hpp"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

namespace vh::platform::x11 {
namespace {

struct VkKeysym {
    VirtualKey vk;
    unsigned long keysym;
};

constexpr VkKeysym kNamedKeys[] = {
    {0x08, XK_BackSpace},
    {0x09, XK_Tab},
    {0x0D, XK_Return},
    {0x1B, XK_Escape},
    {0x20, XK_space},
    {0x10, XK_Shift_L},
    {0x11, XK_Control_L},
    {0x12, XK_Alt_L},
    {0xBA, XK_semicolon},
    {0xBB, XK_equal},
    {0xBC, XK_comma},
    {0xBD, XK_minus},
    {0xBE, XK_period},
    {0xBF, XK_slash},
    {0xC0, XK_grave},
    {0xDB, XK_bracketleft},
    {0xDC, XK_backslash},
    {0xDD, XK_bracketright},
    {0xDE, XK_apostrophe},
    {0xAD, XF86XK_AudioMute},
    {0xAE, XF86XK_AudioLowerVolume},
    {0xAF, XF86XK_AudioRaiseVolume},
};

}  // namespace

std::optional<unsigned long> keysym_for_vk(VirtualKey vk) {
    // The keysyms of digits and lower-case letters are their ASCII codes.
    if (vk >= '0' && vk <= '9') return static_cast<unsigned long>(vk);
    if (vk >= 'A' && vk <= 'Z') return static_cast<unsigned long>(vk - 'A' + 'a');
    for (const auto& entry : kNamedKeys) {
        if (entry.vk == vk) return entry.keysym;
    }
    return std::nullopt;
}

}  // namespace vh::platform::x11
