#pragma once
// How the recognizer's phrase list marks a command whose own words follow it.

#include <string_view>

namespace vh::platform {

// A phrase ending in this mark ("search for ...") begins a command whose own words follow it:
// the recognizer hears the beginning as a command and the rest as free speech.
inline constexpr std::string_view kFreeWordsMark = "...";

}  // namespace vh::platform
