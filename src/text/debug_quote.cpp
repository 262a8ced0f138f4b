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

// \n \r \t \0 by name, any other character as \u{hex}.
void append_escape(std::string& out, char32_t cp) {
    switch (cp) {
        case U'\n': out += "\\n"; break;
        case U'\r': out += "\\r"; break;
        case U'\t': out += "\\t"; break;
        case U'\0': out += "\\0"; break;
        default: append_hex_escape(out, cp);
    }
}

// Printable ASCII other than the quote and the backslash is copied as it stands.
bool is_plain_ascii(char byte) {
    return byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\';
}

void append_quoted(std::string& out, std::string_view text) {
    out.reserve(out.size() + text.size() + 2);
    out += '"';
    for (std::size_t pos = 0; pos < text.size();) {
        if (is_plain_ascii(text[pos])) {
            const std::size_t run_start = pos;
            while (pos < text.size() && is_plain_ascii(text[pos])) ++pos;
            out.append(text, run_start, pos - run_start);
            continue;
        }
        const char32_t cp = next_code_point(text, pos);
        if (cp == U'"') {
            out += "\\\"";
        } else if (cp == U'\\') {
            out += "\\\\";
        } else if (needs_hex_escape(cp)) {
            append_escape(out, cp);
        } else {
            append_utf8(out, cp);
        }
    }
    out += '"';
}

// The escaped character starting at text[pos] and its length in bytes, or none. Read from the
// bytes, so a text that is not UTF-8 passes through unchanged.
struct ControlAt {
    char32_t cp = 0;
    std::size_t length = 0;
};

ControlAt control_at(std::string_view text, std::size_t pos) {
    const auto byte = [&](std::size_t i) -> char32_t {
        return pos + i < text.size() ? static_cast<unsigned char>(text[pos + i]) : 0U;
    };
    const char32_t first = byte(0);
    if (first < 0x20 || first == 0x7F) return {first, 1};
    if (first == 0xC2 && byte(1) >= 0x80 && byte(1) <= 0x9F) return {byte(1), 2};
    if (first == 0xE2 && byte(1) == 0x80 && (byte(2) == 0xA8 || byte(2) == 0xA9)) {
        return {0x2000 + byte(2) - 0x80, 3};
    }
    return {};
}

}  // namespace

std::string debug_quote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    append_quoted(out, text);
    return out;
}

std::string escape_controls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t kept = 0;  // text[kept, pos) is still to be copied
    for (std::size_t pos = 0; pos < text.size();) {
        const ControlAt control = control_at(text, pos);
        if (control.length == 0) {
            ++pos;
            continue;
        }
        out.append(text.substr(kept, pos - kept));
        append_escape(out, control.cp);
        pos += control.length;
        kept = pos;
    }
    out.append(text.substr(kept));
    return out;
}

std::string debug_option(std::optional<std::string_view> value) {
    if (!value) return "None";
    std::string out = "Some(";
    append_quoted(out, *value);
    out += ')';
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
