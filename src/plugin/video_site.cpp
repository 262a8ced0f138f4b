#include "plugin/video_site.hpp"

namespace vh::plugin {
namespace {

bool is_unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string encode_search_term(std::string_view term) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(term.size() * 3);
    for (const char ch : term) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == ' ') {
            encoded += '+';
        } else if (is_unreserved(c)) {
            encoded += ch;
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0x0F];
        }
    }
    return encoded;
}

std::string video_search_url(std::string_view term) {
    return "https://" + std::string(kVideoHost) +
           "/results?search_query=" + encode_search_term(term);
}

}  // namespace vh::plugin
