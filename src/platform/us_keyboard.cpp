#include "platform/us_keyboard.hpp"

#include <array>
#include <string_view>

namespace vh::platform {
namespace {

// The punctuation keys of the layout: the plain character, the shifted one and the key.
struct PunctuationKey {
    char plain;
    char shifted;
    VirtualKey vk;
};

constexpr std::array<PunctuationKey, 11> punctuation_keys{{
    {';', ':', 0xBA},
    {'=', '+', 0xBB},
    {',', '<', 0xBC},
    {'-', '_', 0xBD},
    {'.', '>', 0xBE},
    {'/', '?', 0xBF},
    {'`', '~', 0xC0},
    {'[', '{', 0xDB},
    {'\\', '|', 0xDC},
    {']', '}', 0xDD},
    {'\'', '"', 0xDE},
}};

// The shifted digit row, from 0 to 9.
constexpr std::string_view shifted_digits = ")!@#$%^&*(";

}  // namespace

std::optional<CharKey> us_layout_key_for_char(char32_t c) {
    if (c >= U'a' && c <= U'z') return CharKey{vk::letter(static_cast<char>(c)), false};
    if (c >= U'A' && c <= U'Z') return CharKey{vk::letter(static_cast<char>(c)), true};
    if (c >= U'0' && c <= U'9') return CharKey{vk::digit(static_cast<int>(c - U'0')), false};
    switch (c) {
        case U' ': return CharKey{vk::Space, false};
        case U'\b': return CharKey{vk::Back, false};
        case U'\t': return CharKey{vk::Tab, false};
        case U'\r':
        case U'\n': return CharKey{vk::Enter, false};
        default: break;
    }
    if (c > 0x7F) return std::nullopt;
    const char ascii = static_cast<char>(c);
    if (auto at = shifted_digits.find(ascii); at != std::string_view::npos) {
        return CharKey{vk::digit(static_cast<int>(at)), true};
    }
    for (const PunctuationKey& key : punctuation_keys) {
        if (key.plain == ascii) return CharKey{key.vk, false};
        if (key.shifted == ascii) return CharKey{key.vk, true};
    }
    return std::nullopt;
}

}  // namespace vh::platform
