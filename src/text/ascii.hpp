#pragma once
// ASCII shortcuts for hot loops over text that is mostly ASCII (source files, logs). ASCII text
// lower-cases to the same bytes under the full Unicode mapping as under ascii_lower (to_lower
// relies on that for its fast path).

#include <cstddef>
#include <string>
#include <string_view>

namespace vh::text {

// No byte has its high bit set. Whole 64-byte pieces first: a loop of fixed length that the
// compiler turns into vector instructions.
inline bool is_ascii(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t at = 0;
    unsigned char seen = 0;
    for (; at + 64 <= text.size(); at += 64) {
        for (std::size_t i = 0; i < 64; ++i) seen |= bytes[at + i];
        if (seen >= 0x80) return false;
    }
    for (; at < text.size(); ++at) seen |= bytes[at];
    return seen < 0x80;
}

inline char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace vh::text
