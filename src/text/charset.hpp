#pragma once
// Bytes in a named character set (a web page's Content-Type charset) turned into UTF-8.

#include <optional>
#include <string>
#include <string_view>

namespace vh::text {

// The value of the "charset" parameter of a Content-Type header ("text/html; charset=ISO-8859-1"
// gives "ISO-8859-1"); the name is matched without regard to case and a quoted value loses its
// quotes. None when the header has no such parameter or it is empty.
std::optional<std::string> charset_parameter(std::string_view content_type);

// The bytes as UTF-8. Without a charset, or with one ICU does not know, they are read as UTF-8
// with each ill-formed sequence replaced (utf8_lossy); a known charset is converted through ICU,
// each byte sequence it cannot map becoming a substitute character.
std::string decode_to_utf8(std::string_view bytes, std::optional<std::string_view> charset);

}  // namespace vh::text
