#include "plugin/table_plugin.hpp"

#include <algorithm>
#include <utility>

namespace vh::plugin {

TablePlugin::TablePlugin(std::string name, std::vector<CommandDefinition> commands)
    : name_(std::move(name)), commands_(std::move(commands)) {}

bool TablePlugin::can_handle(const ActionRequest& request) const {
    return std::any_of(commands_.begin(), commands_.end(),
                       [&](const CommandDefinition& c) { return c.intent == request.action_id; });
}

ActionResponse TablePlugin::unsupported(const ActionRequest& request) const {
    return ActionResponse::failed("Unsupported " + name_ + " action: " + request.action_id);
}

std::optional<std::string> first_present_arg(const ActionRequest& request,
                                             std::initializer_list<std::string_view> keys) {
    for (const std::string_view key : keys) {
        if (auto it = request.args.find(std::string(key)); it != request.args.end()) {
            return it->second;
        }
    }
    return std::nullopt;
}

}  // namespace vh::plugin
