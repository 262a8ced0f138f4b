#pragma once
// Latin-1 (ISO 8859-1), the encoding of the X STRING type, to and from UTF-8.

#include <string>
#include <string_view>

namespace vh::platform::x11 {

// Every byte is the code point of the same value.
std::string latin1_to_utf8(std::string_view latin1);

// Characters above U+00FF, which Latin-1 cannot hold, become '?'; malformed UTF-8 is read as
// U+FFFD and so also becomes '?'.
std::string utf8_to_latin1(std::string_view utf8);

}  // namespace vh::platform::x11
