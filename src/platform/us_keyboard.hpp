#pragma once
// The United States keyboard layout as virtual keys: which key, with or without Shift, types a
// character. Backends whose system cannot be asked for the active layout use it.

#include <optional>

#include "platform/desktop.hpp"

namespace vh::platform {

// Printable ASCII, plus Back for "\b", Tab for "\t" and Enter for "\r" and "\n". Any other
// character has no key here.
std::optional<CharKey> us_layout_key_for_char(char32_t c);

}  // namespace vh::platform
