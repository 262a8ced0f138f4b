#include "platform/linux/x11/latin1.hpp"

#include "text/utf8.hpp"

namespace vh::platform::x11 {

std::string latin1_to_utf8(std::string_view latin1) {
    std::string out;
    out.reserve(latin1.size());
    for (const char byte : latin1) text::append_utf8(out, static_cast<unsigned char>(byte));
    return out;
}

std::string utf8_to_latin1(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const char32_t cp = text::next_code_point(utf8, pos);
        out.push_back(cp <= 0xFF ? static_cast<char>(cp) : '?');
    }
    return out;
}

}  // namespace vh::platform::x11
