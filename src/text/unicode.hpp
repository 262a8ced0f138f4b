#pragma once
// Case mapping, character properties and word splitting, in the root locale. These functions
// take valid UTF-8.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vh::text {

// Full lower-casing (final sigma included). ASCII-only text is lowered byte by byte, without
// ICU, to the same result.
std::string to_lower(std::string_view text);

// The full upper-case mapping of the first code point (which may give several); the rest kept.
std::string upper_first(std::string_view text);

bool is_upper(char32_t cp);         // the Uppercase property
bool is_alphabetic(char32_t cp);    // the Alphabetic property
bool is_alphanumeric(char32_t cp);  // Alphabetic, or general category N*
bool is_white_space(char32_t cp);   // the White_Space property
// Graphic characters and the space separators: no control or format character, no line or
// paragraph separator, nothing unassigned.
bool is_printable(char32_t cp);

// White space at both ends removed.
std::string trim(std::string_view text);

// Words separated by runs of white space; leading or trailing white space makes no word.
std::vector<std::string> split_white(std::string_view text);

// Lengths and slices in code points; both ends are clamped to the text.
std::size_t length_cp(std::string_view text);
std::string substr_cp(std::string_view text, std::size_t start, std::size_t count);

}  // namespace vh::text
