#pragma once
// What the file and automation plug-ins need to find the user's folders: the environment (HOME,
// VH_PROJECT_DIR, the data folder) and the wall clock that names backups.

#include <filesystem>
#include <memory>
#include <string_view>

#include "core/result.hpp"
#include "platform/clock.hpp"
#include "platform/env.hpp"

namespace vh::plugin {

struct WorkspaceOptions {
    // Null: the process's environment.
    std::shared_ptr<const platform::Env> env{};
    // Null: the system's wall clock.
    std::shared_ptr<const platform::Clock> clock{};
};

// The options with every null seam replaced by the process's own.
WorkspaceOptions with_process_defaults(WorkspaceOptions options);

// The time now on the options' clock (the system's when none is given).
platform::Clock::SystemTime wall_time(const WorkspaceOptions& options);

// The path a name the user gave means: an absolute name as it is, "~" and "~/..." and any
// relative name from the home folder (HOME); "." parts and a final "/" dropped. An empty name,
// or a relative one without a home folder, is refused with the reason.
Result<std::filesystem::path> user_path(const platform::Env& env, std::string_view name);

}  // namespace vh::plugin
