#include "dependencies/dependency_commands.hpp"

#include <memory>

#include "dependencies/dependency_status.hpp"
#include "dependencies/download_dependencies.hpp"

namespace vh::dependencies {

Result<OrderedJson> check_dependencies_command(const ipc::CommandCall&) {
    return to_json(check_dependencies());
}

Result<OrderedJson> download_dependencies_command(const ipc::CommandCall& call) {
    const shell::AppHandle& app = call.app();
    std::optional<DependencyManifest> manifest;
    if (const auto managed = app.state<DependencyManifest>()) {
        manifest = *managed;
    } else {
        auto compiled = compiled_manifest();
        if (!compiled) return err(compiled.error());
        manifest = std::move(*compiled);
    }
    // A platform without an HTTP client fails only when something must be fetched.
    std::shared_ptr<platform::HttpClient> http = app.platform().http_client;

    DownloadContext context{
        .app = app,
        .manifest = std::move(*manifest),
        .http = std::move(http),
        .env = std::make_shared<platform::ProcessEnv>(),
        .exe_folder = executable_folder(),
    };
    // Async command bodies run on the blocking pool, where waiting on the network for minutes
    // holds no worker.
    auto done = download_dependencies(context);
    if (!done) return err(done.error());
    return ipc::nothing();
}

}  // namespace vh::dependencies
