#include "action_bus/plugin_execution_handler.hpp"

#include <utility>

namespace vh::action_bus {

PluginExecutionHandler::PluginExecutionHandler(
    std::shared_ptr<Guarded<plugin::PluginManager>> plugin_manager)
    : plugin_manager_(std::move(plugin_manager)) {}

HandlerResult PluginExecutionHandler::execute(const ActionRequest& request,
                                              shell::AppHandle& /*app*/) {
    return HandlerResult::ready(plugin::run_plugin_action(*plugin_manager_, request));
}

}  // namespace vh::action_bus
