#pragma once
// Environment variables as the core sees them. A variable that is unset or whose value is not
// valid UTF-8 is absent: text that cannot be shown or stored faithfully is never used.

#include <optional>
#include <string>
#include <string_view>

namespace vh::platform {

class Env {
public:
    virtual ~Env() = default;
    virtual std::optional<std::string> get(std::string_view name) const = 0;
};

// The process's own environment.
class ProcessEnv final : public Env {
public:
    std::optional<std::string> get(std::string_view name) const override;
};

}  // namespace vh::platform
