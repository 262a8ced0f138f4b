#pragma once
// Runs the PluginExecution actions: hands the request to the plug-in that accepts it.

#include <memory>

#include "action_bus/action_handler.hpp"
#include "core/guarded.hpp"
#include "plugin.hpp"

namespace vh::action_bus {

class PluginExecutionHandler final : public ActionHandler {
public:
    explicit PluginExecutionHandler(std::shared_ptr<Guarded<plugin::PluginManager>> plugin_manager);

    HandlerResult execute(const ActionRequest& request, shell::AppHandle& app) override;

    const std::shared_ptr<Guarded<plugin::PluginManager>>& plugin_manager() const noexcept {
        return plugin_manager_;
    }

private:
    std::shared_ptr<Guarded<plugin::PluginManager>> plugin_manager_;
};

}  // namespace vh::action_bus
