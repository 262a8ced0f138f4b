#include "plugin.hpp"

#include <utility>

#include "diag/diag.hpp"
#include "plugin/built_ins.hpp"

namespace vh::plugin {

std::optional<Json> Plugin::provide_data(std::string_view /*query*/) const {
    return std::nullopt;
}

PluginManager::PluginManager() : PluginManager(built_in_plugins()) {}

PluginManager::PluginManager(std::vector<SharedPlugin> plugins) {
    for (SharedPlugin& plugin : plugins) register_plugin(std::move(plugin));
}

void PluginManager::register_plugin(SharedPlugin plugin) {
    diag::out("PluginManager: Registering plugin: " + plugin->name());
    plugins_.push_back(std::move(plugin));
}

std::vector<CommandDefinition> commands_of(const std::vector<SharedPlugin>& plugins) {
    std::vector<CommandDefinition> all;
    for (const SharedPlugin& plugin : plugins) {
        std::vector<CommandDefinition> own = plugin->commands();
        all.insert(all.end(), std::make_move_iterator(own.begin()),
                   std::make_move_iterator(own.end()));
    }
    return all;
}

std::vector<CommandDefinition> PluginManager::get_commands() const { return commands_of(plugins_); }

SharedPlugin PluginManager::select(const ActionRequest& request) const {
    for (const SharedPlugin& plugin : plugins_) {
        if (plugin->can_handle(request)) {
            diag::out("PluginManager: Routing action to plugin: " + plugin->name());
            return plugin;
        }
    }
    return nullptr;
}

std::optional<ActionResponse> PluginManager::try_execute(const ActionRequest& request) const {
    const SharedPlugin plugin = select(request);
    if (!plugin) return std::nullopt;
    return plugin->execute(request);
}

std::optional<Json> PluginManager::query_data(std::string_view query) const {
    for (const SharedPlugin& plugin : plugins_) {
        if (auto data = plugin->provide_data(query)) return data;
    }
    return std::nullopt;
}

std::vector<std::string> PluginManager::plugin_names() const {
    std::vector<std::string> names;
    names.reserve(plugins_.size());
    for (const SharedPlugin& plugin : plugins_) names.push_back(plugin->name());
    return names;
}

ActionResponse run_plugin_action(Guarded<PluginManager>& manager, const ActionRequest& request) {
    SharedPlugin plugin;
    {
        auto locked = manager.lock();
        if (!locked) return ActionResponse::failed(std::string(kLockFailedText));
        plugin = (*locked)->select(request);
    }
    if (!plugin) return ActionResponse::failed(std::string(kNoPluginText) + request.action_id);
    return plugin->execute(request);
}

}  // namespace vh::plugin
