#include "text/utf8.hpp"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <cstring>

namespace vh::text {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr char32_t kReplacementCp = 0xFFFD;

const std::uint8_t* bytes_of(std::string_view text) {
    return reinterpret_cast<const std::uint8_t*>(text.data());
}

// True when the eight bytes at p are all ASCII: the common case is checked a word at a time.
bool ascii_word(const std::uint8_t* p) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    return (word & 0x8080808080808080ULL) == 0;
}

// The offset of the first ill-formed subpart at or after `from`, or the size when the rest is
// well formed.
std::size_t end_of_valid_run(std::string_view text, std::size_t from) {
    const std::uint8_t* s = bytes_of(text);
    const std::size_t n = text.size();
    std::size_t i = from;
    while (i < n) {
        if (n - i >= 8 && ascii_word(s + i)) {
            i += 8;
            continue;
        }
        const std::size_t start = i;
        UChar32 c = 0;
        U8_NEXT(s, i, n, c);
        if (c < 0) return start;
    }
    return n;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) { return end_of_valid_run(bytes, 0) == bytes.size(); }

std::string utf8_lossy(std::string_view bytes) {
    const std::size_t n = bytes.size();
    std::size_t valid_end = end_of_valid_run(bytes, 0);
    if (valid_end == n) return std::string(bytes);

    std::string out;
    out.reserve(n + 2 * kReplacement.size());
    std::size_t i = 0;
    for (;;) {
        out.append(bytes.substr(i, valid_end - i));
        if (valid_end == n) break;
        i = valid_end;
        next_code_point(bytes, i);  // skips the whole ill-formed subpart
        out.append(kReplacement);
        valid_end = end_of_valid_run(bytes, i);
    }
    return out;
}

std::string utf16_lossy(std::u16string_view units) {
    const char16_t* s = units.data();
    const std::size_t n = units.size();
    std::string out;
    out.reserve(n);
    for (std::size_t i = 0; i < n;) {
        UChar32 c = 0;
        U16_NEXT(s, i, n, c);
        append_utf8(out, static_cast<char32_t>(c));  // an unpaired surrogate stays a surrogate
    }
    return out;
}

std::size_t truncated_utf8_size(std::string_view text, std::size_t max_bytes) {
    if (text.size() <= max_bytes) return text.size();
    // Step back from the cut over trail bytes to the lead byte of the character it splits.
    // Well-formed text has at most three trail bytes in a row.
    std::size_t cut = max_bytes;
    for (int steps = 0; steps < 3 && cut > 0 && U8_IS_TRAIL(bytes_of(text)[cut]); ++steps) --cut;
    return cut;
}

std::string truncate_utf8(std::string_view text, std::size_t max_bytes) {
    return std::string(text.substr(0, truncated_utf8_size(text, max_bytes)));
}

std::string truncate_utf16_units(std::string_view text, std::size_t max_units) {
    std::size_t units = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t next = pos;
        const char32_t cp = next_code_point(text, next);
        const std::size_t width = cp > 0xFFFF ? 2 : 1;
        if (units + width > max_units) {
            // Only the first unit of a pair fits: alone it reads as U+FFFD.
            if (units < max_units) {
                std::string kept(text.substr(0, pos));
                append_utf8(kept, kReplacementCp);
                return kept;
            }
            break;
        }
        units += width;
        pos = next;
    }
    return std::string(text.substr(0, pos));
}

char32_t next_code_point(std::string_view text, std::size_t& pos) {
    UChar32 c = 0;
    U8_NEXT(bytes_of(text), pos, text.size(), c);
    return c < 0 ? kReplacementCp : static_cast<char32_t>(c);
}

void append_utf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || U_IS_SURROGATE(cp)) cp = kReplacementCp;
    char buffer[U8_MAX_LENGTH];
    std::size_t length = 0;
    U8_APPEND_UNSAFE(buffer, length, cp);
    out.append(buffer, length);
}

}  // namespace vh::text
