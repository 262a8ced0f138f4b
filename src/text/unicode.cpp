#include "text/unicode.hpp"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/edits.h>
#include <unicode/stringpiece.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "text/ascii.hpp"
#include "text/utf8.hpp"

namespace vh::text {

namespace {

// The empty locale ID is ICU's root locale; a null one would mean the process's default locale.
constexpr const char* kRootLocale = "";

using Utf8CaseMapping = void (*)(const char* locale, std::uint32_t options, icu::StringPiece src,
                                 icu::ByteSink& sink, icu::Edits* edits, UErrorCode& status);

// Appends the case-mapped form of text. ICU takes int32_t lengths, so longer text is mapped in
// pieces cut on character boundaries. A piece ICU cannot map is kept as it is.
void append_case_mapped(std::string& out, std::string_view text, Utf8CaseMapping mapping) {
    constexpr std::size_t kMaxPiece = std::numeric_limits<std::int32_t>::max();
    while (!text.empty()) {
        std::size_t size = truncated_utf8_size(text, kMaxPiece);
        if (size == 0) size = std::min(text.size(), kMaxPiece);
        const std::string_view piece = text.substr(0, size);

        const std::size_t mark = out.size();
        icu::StringByteSink<std::string> sink(&out);
        UErrorCode status = U_ZERO_ERROR;
        mapping(kRootLocale, 0, icu::StringPiece(piece.data(), static_cast<std::int32_t>(size)),
                sink, nullptr, status);
        if (U_FAILURE(status)) {
            out.resize(mark);
            out.append(piece);
        }
        text.remove_prefix(size);
    }
}

// The byte offset reached by moving `count` code points forward from `pos`, stopping at the end.
std::size_t skip_code_points(std::string_view text, std::size_t pos, std::size_t count) {
    for (; count > 0 && pos < text.size(); --count) next_code_point(text, pos);
    return pos;
}

}  // namespace

std::string to_lower(std::string_view text) {
    if (is_ascii(text)) {
        std::string lowered(text);
        std::transform(lowered.begin(), lowered.end(), lowered.begin(), ascii_lower);
        return lowered;
    }
    std::string out;
    out.reserve(text.size());
    append_case_mapped(out, text, &icu::CaseMap::utf8ToLower);
    return out;
}

std::string upper_first(std::string_view text) {
    const std::size_t first_end = skip_code_points(text, 0, 1);
    std::string out;
    out.reserve(text.size() + 4);
    append_case_mapped(out, text.substr(0, first_end), &icu::CaseMap::utf8ToUpper);
    out.append(text.substr(first_end));
    return out;
}

bool is_upper(char32_t cp) {
    return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_UPPERCASE);
}

bool is_alphabetic(char32_t cp) {
    return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_ALPHABETIC);
}

bool is_alphanumeric(char32_t cp) {
    return is_alphabetic(cp) || (U_GET_GC_MASK(static_cast<UChar32>(cp)) & U_GC_N_MASK) != 0;
}

bool is_white_space(char32_t cp) {
    // ASCII answers without a table look-up: tab to carriage return, and the space.
    if (cp < 0x80) return cp == U' ' || (cp >= U'\t' && cp <= U'\r');
    return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_WHITE_SPACE);
}

bool is_printable(char32_t cp) {
    // ICU's u_isprint leaves out the C categories only; line and paragraph separators break
    // lines as well.
    const auto c = static_cast<UChar32>(cp);
    const auto type = static_cast<UCharCategory>(u_charType(c));
    return u_isprint(c) != 0 && type != U_LINE_SEPARATOR && type != U_PARAGRAPH_SEPARATOR;
}

std::string trim(std::string_view text) {
    std::size_t begin = text.size();
    std::size_t end = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        if (is_white_space(next_code_point(text, pos))) continue;
        begin = std::min(begin, start);
        end = pos;
    }
    return begin < end ? std::string(text.substr(begin, end - begin)) : std::string();
}

std::vector<std::string> split_white(std::string_view text) {
    std::vector<std::string> words;
    std::size_t word_start = std::string_view::npos;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const bool white = is_white_space(next_code_point(text, pos));
        if (white && word_start != std::string_view::npos) {
            words.emplace_back(text.substr(word_start, start - word_start));
            word_start = std::string_view::npos;
        } else if (!white && word_start == std::string_view::npos) {
            word_start = start;
        }
    }
    if (word_start != std::string_view::npos) words.emplace_back(text.substr(word_start));
    return words;
}

std::size_t length_cp(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); ++count) next_code_point(text, pos);
    return count;
}

std::string substr_cp(std::string_view text, std::size_t start, std::size_t count) {
    const std::size_t begin = skip_code_points(text, 0, start);
    const std::size_t end = skip_code_points(text, begin, count);
    return std::string(text.substr(begin, end - begin));
}

}  // namespace vh::text
