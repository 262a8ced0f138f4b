#include "platform/fake/map_env.hpp"

#include "text/utf8.hpp"

namespace vh::platform::fake {

std::optional<std::string> MapEnv::get(std::string_view name) const {
    auto it = values_.find(name);
    if (it == values_.end() || !text::is_valid_utf8(it->second)) return std::nullopt;
    return it->second;
}

void MapEnv::unset(std::string_view name) {
    auto it = values_.find(name);
    if (it != values_.end()) values_.erase(it);
}

}  // namespace vh::platform::fake
