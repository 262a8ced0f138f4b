#include "text/case_fold.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <array>
#include <cstdint>

#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace vh::text {

namespace {

// The empty locale ID is ICU's root locale.
constexpr const char* kRootLocale = "";

// The lower-case form of cp is compared against `phrase` starting at `at`; on success `at` moves
// past it.
bool consume_lower(char32_t cp, std::string_view phrase, std::size_t& at) {
    if (cp < 0x80) {
        char c = static_cast<char>(cp);
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (at >= phrase.size() || phrase[at] != c) return false;
        ++at;
        return true;
    }
    const std::string lower = lower_code_point(cp);
    if (phrase.substr(at, lower.size()) != lower) return false;
    at += lower.size();
    return true;
}

bool is_trail_byte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The code point that ends right before byte `pos` (pos > 0, on a boundary). A UTF-8 sequence has
// at most three trail bytes.
char32_t code_point_before(std::string_view text, std::size_t pos) {
    std::size_t start = pos - 1;
    while (start > 0 && is_trail_byte(text[start]) && pos - start < 4) --start;
    return next_code_point(text, start);
}

// Where a match of the phrase starting at `begin` ends, or nothing.
std::optional<std::size_t> match_at(std::string_view text, std::size_t begin,
                                    std::string_view phrase) {
    std::size_t at = 0;
    std::size_t pos = begin;
    while (at < phrase.size()) {
        if (pos >= text.size()) return std::nullopt;
        if (!consume_lower(next_code_point(text, pos), phrase, at)) return std::nullopt;
    }
    return pos;
}

}  // namespace

std::string lower_code_point(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        const char c = static_cast<char>(cp);
        out.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c);
        return out;
    }
    std::array<UChar, 2> source{};
    std::int32_t length = 0;
    UBool error = false;
    U16_APPEND(source.data(), length, 2, static_cast<UChar32>(cp), error);
    if (error) {
        append_utf8(out, cp);
        return out;
    }
    // A full lower-case mapping yields at most three code points.
    std::array<UChar, 8> lowered{};
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t size =
        u_strToLower(lowered.data(), static_cast<std::int32_t>(lowered.size()), source.data(),
                     length, kRootLocale, &status);
    if (U_FAILURE(status)) {
        append_utf8(out, cp);
        return out;
    }
    out = utf16_lossy(std::u16string_view(reinterpret_cast<const char16_t*>(lowered.data()),
                                          static_cast<std::size_t>(size)));
    return out;
}

void append_lower_each(std::string& out, std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t cp = next_code_point(text, pos);
        if (cp < 0x80) {
            const char c = static_cast<char>(cp);
            out.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c);
        } else {
            out.append(lower_code_point(cp));
        }
    }
}

std::string lower_each(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_lower_each(out, text);
    return out;
}

std::optional<TextSpan> find_word_ignoring_case(std::string_view text,
                                                std::string_view lower_phrase, std::size_t from) {
    if (lower_phrase.empty()) return std::nullopt;
    // Align `from` to the start of a code point.
    while (from < text.size() && is_trail_byte(text[from])) ++from;
    for (std::size_t begin = from; begin < text.size();) {
        const std::optional<std::size_t> end = match_at(text, begin, lower_phrase);
        if (end) {
            std::size_t after = *end;  // next_code_point moves it
            const bool clear_before =
                begin == 0 || !is_alphanumeric(code_point_before(text, begin));
            const bool clear_after =
                after >= text.size() || !is_alphanumeric(next_code_point(text, after));
            if (clear_before && clear_after) return TextSpan{begin, *end};
        }
        next_code_point(text, begin);
    }
    return std::nullopt;
}

}  // namespace vh::text
