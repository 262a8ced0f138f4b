#pragma once
// The one operation the command executors need of the intelligence core: a resolved command text
// becomes at most one ActionRequest, offline. Executors are tested with other resolvers.

#include <optional>
#include <span>

#include "action_bus/action_types.hpp"
#include "intelligence/command_registry.hpp"
#include "resolved_command.hpp"

namespace vh::intelligence {

class LocalActionResolver {
public:
    virtual ~LocalActionResolver() = default;

    // `plugin_defs` are the plug-in commands gathered by the caller, matched after the built-in
    // ones. None when the text is not understood.
    virtual std::optional<action_bus::ActionRequest> resolve_local_action(
        const conversation_context::ResolvedCommand& command,
        std::span<const CommandDefinition> plugin_defs) const = 0;
};

}  // namespace vh::intelligence
