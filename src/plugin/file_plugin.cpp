// FilePlugin: acknowledges zip and unzip commands for a named target; no file is read or
// written.

#include "plugin/built_ins.hpp"
#include "plugin/table_plugin.hpp"

namespace vh::plugin {
namespace {

class FilePlugin final : public TablePlugin {
public:
    FilePlugin()
        : TablePlugin("FilePlugin",
                      {{"zip_folder", "zip folder", {"compress folder", "zip directory"}},
                       {"unzip_file", "unzip file", {"extract zip", "uncompress file"}}}) {}

    ActionResponse execute(const ActionRequest& request) const override {
        if (request.action_id == "zip_folder") {
            const std::string n = target(request);
            return ActionResponse::succeeded("Successfully zipped folder '" + n + "' to '" + n +
                                             ".zip'");
        }
        if (request.action_id == "unzip_file") {
            return ActionResponse::succeeded("Successfully unzipped file '" + target(request) +
                                             "'");
        }
        return unsupported(request);
    }

private:
    // The first present one of target, path, suffix, used unchanged (empty stays empty);
    // "workspace" when none is present.
    static std::string target(const ActionRequest& request) {
        return first_present_arg(request, {"target", "path", "suffix"}).value_or("workspace");
    }
};

}  // namespace

SharedPlugin make_file_plugin() {
    return std::make_shared<FilePlugin>();
}

}  // namespace vh::plugin
