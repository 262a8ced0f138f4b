#include "plugin/workspace.hpp"

#include <chrono>
#include <string>
#include <utility>

namespace vh::plugin {

WorkspaceOptions with_process_defaults(WorkspaceOptions options) {
    if (!options.env) options.env = std::make_shared<platform::ProcessEnv>();
    return options;
}

platform::Clock::SystemTime wall_time(const WorkspaceOptions& options) {
    if (options.clock) return options.clock->system_now();
    return std::chrono::system_clock::now();
}

Result<std::filesystem::path> user_path(const platform::Env& env, std::string_view name) {
    if (name.empty()) return err("no name was given");
    std::filesystem::path path(name);
    if (path.is_relative()) {
        const auto home = env.get("HOME");
        if (!home || home->empty() || !std::filesystem::path(*home).is_absolute()) {
            return err("the home folder is not known (HOME is not set), so '" + std::string(name) +
                       "' cannot be found");
        }
        if (name == "~") {
            path = *home;
        } else if (name.starts_with("~/")) {
            path = std::filesystem::path(*home) / name.substr(2);
        } else {
            path = std::filesystem::path(*home) / path;
        }
    }
    path = path.lexically_normal();
    if (!path.has_filename() && path.has_relative_path()) path = path.parent_path();
    return path;
}

}  // namespace vh::plugin
