#pragma once
// Plug-ins add commands without touching the intent engine or the action bus. A plug-in lists
// the commands it understands, says whether it takes an action request, carries it out and may
// answer data queries. The manager keeps the plug-ins in registration order, hands their
// command lists to intent matching and routes an action to the first plug-in that takes it.
//
// Plug-ins hold no state and the list never changes after start-up, so a plug-in may run
// outside the manager's lock: run_plugin_action picks the plug-in under the lock and executes
// it after releasing it, so a long-running child program (git, cargo) never blocks readers
// of the command lists.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "action_bus/action_types.hpp"
#include "core/guarded.hpp"
#include "core/json.hpp"
#include "intelligence/command_registry.hpp"

namespace vh::plugin {

using action_bus::ActionRequest;
using action_bus::ActionResponse;
using intelligence::CommandDefinition;

class Plugin {
public:
    virtual ~Plugin() = default;

    // The plug-in's fixed name.
    virtual std::string name() const = 0;
    // The commands it understands; a new list on every call.
    virtual std::vector<CommandDefinition> commands() const = 0;
    // Whether it takes the request. Plug-ins read only action_id and args.
    virtual bool can_handle(const ActionRequest& request) const = 0;
    // Carries the request out; every outcome is an ActionResponse.
    virtual ActionResponse execute(const ActionRequest& request) const = 0;
    // Data answered to a query; nothing by default.
    virtual std::optional<Json> provide_data(std::string_view query) const;
};

using SharedPlugin = std::shared_ptr<const Plugin>;

// The plug-ins' commands, concatenated in order.
std::vector<CommandDefinition> commands_of(const std::vector<SharedPlugin>& plugins);

class PluginManager {
public:
    // The program's manager: the five built-ins with their default services, registered as
    // BrowserPlugin, MediaPlugin, FilePlugin, DeveloperPlugin, AutomationPlugin.
    PluginManager();
    // Registers the given plug-ins in order (an empty list gives an empty manager).
    explicit PluginManager(std::vector<SharedPlugin> plugins);

    // Prints "PluginManager: Registering plugin: <name>" and appends the plug-in. A plug-in
    // registered twice is kept twice.
    void register_plugin(SharedPlugin plugin);

    // Every plug-in's commands, concatenated in registration order.
    std::vector<CommandDefinition> get_commands() const;

    // The first plug-in, in registration order, that takes the request, after printing
    // "PluginManager: Routing action to plugin: <name>"; null (and no line) when none does.
    SharedPlugin select(const ActionRequest& request) const;

    // select, then execute the chosen plug-in; nothing when no plug-in takes the request.
    std::optional<ActionResponse> try_execute(const ActionRequest& request) const;

    // The first answer of provide_data in registration order, or nothing.
    std::optional<Json> query_data(std::string_view query) const;

    const std::vector<SharedPlugin>& plugins() const noexcept { return plugins_; }
    // The registered plug-ins' names, in registration order.
    std::vector<std::string> plugin_names() const;

private:
    std::vector<SharedPlugin> plugins_;
};

inline constexpr std::string_view kLockFailedText = "Failed to lock plugin manager";
inline constexpr std::string_view kNoPluginText = "No plugin could handle request: ";

// What the plug-in action handler answers: "Failed to lock plugin manager" for a poisoned lock,
// "No plugin could handle request: <action_id>" when no plug-in takes it, else the plug-in's
// response unchanged. The lock is held only while the plug-in is chosen.
ActionResponse run_plugin_action(Guarded<PluginManager>& manager, const ActionRequest& request);

}  // namespace vh::plugin
