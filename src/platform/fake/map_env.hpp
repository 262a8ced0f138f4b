#pragma once
// An environment held in a map, for tests.

#include <map>
#include <string>

#include "platform/env.hpp"

namespace vh::platform::fake {

class MapEnv final : public Env {
public:
    MapEnv() = default;
    explicit MapEnv(std::map<std::string, std::string, std::less<>> values)
        : values_(std::move(values)) {}

    std::optional<std::string> get(std::string_view name) const override;

    void set(std::string name, std::string value) { values_[std::move(name)] = std::move(value); }
    void unset(std::string_view name);

private:
    std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace vh::platform::fake
