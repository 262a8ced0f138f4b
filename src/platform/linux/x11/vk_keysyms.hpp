#pragma once
// Windows virtual-key codes as X keysyms, for the keys this system sends on a US layout:
// editing keys, the modifiers, digits, letters, the punctuation keys and the volume keys.

#include <optional>

#include "platform/desktop.hpp"

namespace vh::platform::x11 {

// The keysym (an X KeySym value) of the key, absent for a code outside the table.
std::optional<unsigned long> keysym_for_vk(VirtualKey vk);

}  // namespace vh::platform::x11
