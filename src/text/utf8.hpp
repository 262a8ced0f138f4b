#pragma once
// UTF-8 validity and repair. Outside text (process output, file names, clipboard, screen text,
// page text) passes through utf8_lossy before it reaches JSON or the database.

#include <cstddef>
#include <string>
#include <string_view>

namespace vh::text {

bool is_valid_utf8(std::string_view bytes);

// Each maximal ill-formed subpart becomes one U+FFFD, as the Unicode Standard recommends.
std::string utf8_lossy(std::string_view bytes);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf16_lossy(std::u16string_view units);

// The longest prefix of at most max_bytes bytes that ends on a character boundary.
std::string truncate_utf8(std::string_view text, std::size_t max_bytes);

// The length in bytes of the prefix truncate_utf8 keeps.
std::size_t truncated_utf8_size(std::string_view text, std::size_t max_bytes);

// The text cut to its first max_units UTF-16 code units (the way UTF-16 programs count). A
// character whose second unit would fall past the cut leaves its first unit alone, which reads
// as U+FFFD. Takes valid UTF-8.
std::string truncate_utf16_units(std::string_view text, std::size_t max_units);

// Decodes the code point that starts at byte offset pos and moves pos past it. A maximal
// ill-formed subpart is read as one U+FFFD. pos must be below text.size().
char32_t next_code_point(std::string_view text, std::size_t& pos);

// Appends the UTF-8 form of cp; a surrogate or a value above U+10FFFF appends U+FFFD.
void append_utf8(std::string& out, char32_t cp);

}  // namespace vh::text
