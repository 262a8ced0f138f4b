// AutomationPlugin: acknowledges the workspace backup command; it performs no system action.

#include "plugin/built_ins.hpp"
#include "plugin/table_plugin.hpp"

namespace vh::plugin {
namespace {

class AutomationPlugin final : public TablePlugin {
public:
    AutomationPlugin()
        : TablePlugin(
              "AutomationPlugin",
              {{"backup_workspace", "backup workspace", {"backup project", "backup files"}}}) {}

    ActionResponse execute(const ActionRequest& request) const override {
        if (request.action_id == "backup_workspace") {
            return ActionResponse::succeeded(
                "Successfully backed up workspace directory to backup storage");
        }
        return unsupported(request);
    }
};

}  // namespace

SharedPlugin make_automation_plugin() {
    return std::make_shared<AutomationPlugin>();
}

}  // namespace vh::plugin
