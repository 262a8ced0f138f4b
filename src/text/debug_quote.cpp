#include "text/debug_quote.hpp"

#include <unicode/uchar.h>

#include <array>
#include <charconv>
#include <cstdint>

#include "text/utf8.hpp"

namespace vh::text {

namespace {

// Characters that would be invisible or ambiguous in a console line: controls, format
// characters, surrogates, private use, unassigned, and every separator except the plain space.
bool needs_hex_escape(char32_t cp) {
    if (cp == U' ') return false;
    constexpr std::uint32_t kEscaped = U_GC_CC_MASK | U_GC_CF_MASK | U_GC_CS_MASK |
                                       U_GC_CO_MASK | U_GC_CN_MASK | U_GC_ZL_MASK |
                                       U_GC_ZP_MASK | U_GC_ZS_MASK;
    return (U_GET_GC_MASK(static_cast<UChar32>(cp)) & kEscaped) != 0;
}

// \u{hex}, lower case, no leading zeros.
void append_hex_escape(std::string& out, char32_t cp) {
    std::array<char, 8> digits{};
    const auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(),
                                         static_cast<std::uint32_t>(cp), 16);
    out += "\\u{";
    if (ec == std::errc{}) out.append(digits.data(), end);
    out += '}';
}

void append_quoted(std::string& out, std::string_view text) {
    out += '"';
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t cp = next_code_point(text, pos);
        switch (cp) {
            case U'"': out += "\\\""; break;
            case U'\\': out += "\\\\"; break;
            case U'\n': out += "\\n"; break;
            case U'\r': out += "\\r"; break;
            case U'\t': out += "\\t"; break;
            case U'\0': out += "\\0"; break;
            default:
                if (needs_hex_escape(cp)) {
                    append_hex_escape(out, cp);
                } else {
                    append_utf8(out, cp);
                }
        }
    }
    out += '"';
}

}  // namespace

std::string debug_quote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    append_quoted(out, text);
    return out;
}

std::string debug_quote_list(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += ", ";
        append_quoted(out, items[i]);
    }
    out += ']';
    return out;
}

}  // namespace vh::text
