#pragma once
// ASCII shortcuts for hot loops over text that is mostly ASCII (source files, logs). ASCII text
// lower-cases to the same bytes under the full Unicode mapping as under ascii_lower.

#include <algorithm>
#include <string_view>

namespace vh::text {

inline bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

inline char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace vh::text
