#pragma once
// Case-insensitive matching that keeps every position in the text itself. Lower-casing is the
// full mapping of each code point on its own (so a final sigma is not special); a code point whose
// lower-case form has another encoded length never shifts a position, because no offset found in a
// lower-cased copy is ever applied to the original.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vh::text {

// The full lower-case mapping of one code point, in UTF-8 (İ gives "i̇", the Kelvin sign "k").
std::string lower_code_point(char32_t cp);

// Appends the lower_code_point form of every code point of text.
void append_lower_each(std::string& out, std::string_view text);
std::string lower_each(std::string_view text);

// Byte range [begin, end) of an occurrence in the searched text.
struct TextSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
    friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

// The first occurrence, starting at a code point at or after byte `from`, of the lower-case
// phrase in text, compared code point by code point: the lower-case forms of consecutive code
// points of text must spell the phrase exactly, ending on a code point boundary. It counts only
// as a whole word: the code points right before and after it (if any) are neither letters nor
// digits. An empty phrase is never found.
std::optional<TextSpan> find_word_ignoring_case(std::string_view text,
                                                std::string_view lower_phrase,
                                                std::size_t from = 0);

}  // namespace vh::text
