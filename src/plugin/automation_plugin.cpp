// AutomationPlugin: backs up the workspace (the code-search folder) into the data folder's
// backups, and says so only once the copy is complete.

#include <utility>

#include "intelligence/developer_engine.hpp"
#include "platform/system.hpp"
#include "plugin/built_ins.hpp"
#include "plugin/table_plugin.hpp"
#include "plugin/workspace_backup.hpp"

namespace vh::plugin {
namespace {

class AutomationPlugin final : public TablePlugin {
public:
    explicit AutomationPlugin(WorkspaceOptions options)
        : TablePlugin(
              "AutomationPlugin",
              {{"backup_workspace", "backup workspace", {"backup project", "backup files"}}}),
          options_(with_process_defaults(std::move(options))) {}

    ActionResponse execute(const ActionRequest& request) const override {
        if (request.action_id == "backup_workspace") return back_up();
        return unsupported(request);
    }

private:
    ActionResponse back_up() const {
        const platform::Env& env = *options_.env;
        const std::string source = intelligence::developer_engine::default_project_folder(env);
        const auto data = platform::data_folder(env);
        if (source.empty() || !data) {
            return ActionResponse::failed(
                "Failed to back up workspace: no workspace folder is known (neither "
                "VH_PROJECT_DIR nor the data folder is set)");
        }
        if (auto copy = back_up_folder(source, *data, wall_time(options_)); !copy) {
            return ActionResponse::failed("Failed to back up workspace '" + source +
                                          "': " + copy.error());
        }
        return ActionResponse::succeeded(
            "Successfully backed up workspace directory to backup storage");
    }

    WorkspaceOptions options_;
};

}  // namespace

SharedPlugin make_automation_plugin(WorkspaceOptions options) {
    return std::make_shared<AutomationPlugin>(std::move(options));
}

}  // namespace vh::plugin
