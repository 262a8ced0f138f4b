#pragma once
// The IPC commands of the speech parts.

#include "ipc/command_call.hpp"

namespace vh::dependencies {

// check_dependencies: the DependencyStatus under the process's environment. Never fails.
Result<OrderedJson> check_dependencies_command(const ipc::CommandCall& call);

// download_dependencies [app]: download_dependencies on the blocking pool, with the managed
// DependencyManifest when the application has one, else the compiled-in one; the platform's
// HTTP client (libcurl when it has none) and the process's environment. Answers nothing.
Result<OrderedJson> download_dependencies_command(const ipc::CommandCall& call);

}  // namespace vh::dependencies
