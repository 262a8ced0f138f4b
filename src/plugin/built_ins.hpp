#pragma once
// The five built-in plug-ins, in registration order: BrowserPlugin, MediaPlugin, FilePlugin,
// DeveloperPlugin, AutomationPlugin. The browser, file, developer and automation plug-ins act on
// the system through the services given here; the media plug-in answers fixed acknowledgements.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/process_runner.hpp"
#include "plugin.hpp"
#include "plugin/browser_services.hpp"
#include "plugin/workspace.hpp"

namespace vh::plugin {

struct DeveloperOptions {
    // Null: the system's process runner.
    std::shared_ptr<platform::ProcessRunner> runner{};
    // Where git and cargo run; none: the assistant's current folder.
    std::optional<std::filesystem::path> working_folder{};
    // The PATH the programs are looked up on (and that they inherit); none: the process's.
    std::optional<std::string> path{};
    // A program still running after this long is ended and the command fails.
    platform::Seconds time_limit{120.0};
};

struct BuiltInOptions {
    BrowserServices browser{};
    DeveloperOptions developer{};
    WorkspaceOptions workspace{};  // the file and automation plug-ins'
};

SharedPlugin make_browser_plugin(BrowserServices services = {});
SharedPlugin make_media_plugin();
SharedPlugin make_file_plugin(WorkspaceOptions options = {});
SharedPlugin make_developer_plugin(DeveloperOptions options = {});
SharedPlugin make_automation_plugin(WorkspaceOptions options = {});

// The five, in registration order.
std::vector<SharedPlugin> built_in_plugins(BuiltInOptions options = {});

}  // namespace vh::plugin
