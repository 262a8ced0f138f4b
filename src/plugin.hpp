#pragma once
// The plug-in manager: the registered plug-ins, in registration order. None are registered
// yet.

#include <cstddef>
#include <string>
#include <vector>

namespace vh::plugin {

class PluginManager {
public:
    PluginManager() = default;

    // The names of the registered plug-ins, in registration order.
    const std::vector<std::string>& plugin_names() const noexcept { return names_; }

private:
    std::vector<std::string> names_;
};

}  // namespace vh::plugin
