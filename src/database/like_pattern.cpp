#include "database/like_pattern.hpp"

namespace vh::database {

std::string like_contains(std::string_view text) {
    std::string pattern;
    pattern.reserve(text.size() + 2);
    pattern += '%';
    for (const char c : text) {
        if (c == '\\' || c == '%' || c == '_') pattern += '\\';
        pattern += c;
    }
    pattern += '%';
    return pattern;
}

}  // namespace vh::database
