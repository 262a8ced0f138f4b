#pragma once
// The command definitions of the five built-in plug-ins, in registration order, taken from the
// plug-ins themselves (without a manager, so nothing is printed).

#include <vector>

#include "intelligence/command_registry.hpp"
#include "plugin.hpp"
#include "plugin/built_ins.hpp"

namespace vh::intelligence::fixtures {

inline const std::vector<CommandDefinition>& plugin_definitions() {
    static const std::vector<CommandDefinition> definitions =
        plugin::commands_of(plugin::built_in_plugins());
    return definitions;
}

}  // namespace vh::intelligence::fixtures
