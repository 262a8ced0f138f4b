#include <cstdlib>
#include <string>

#include "platform/env.hpp"
#include "text/utf8.hpp"

namespace vh::platform {

std::optional<std::string> ProcessEnv::get(std::string_view name) const {
    const std::string key(name);
    const char* value = std::getenv(key.c_str());
    if (value == nullptr) return std::nullopt;
    std::string text(value);
    if (!text::is_valid_utf8(text)) return std::nullopt;
    return text;
}

}  // namespace vh::platform
