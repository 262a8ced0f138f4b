#include "dependencies/dependency_commands.hpp"

#include <memory>

#include "dependencies/dependency_status.hpp"
#include "dependencies/download_dependencies.hpp"
#include "platform/linux/curl_http_client.hpp"
#include "rt/spawn.hpp"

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
    std::shared_ptr<platform::HttpClient> http = app.platform().http_client;
    if (!http) http = std::make_shared<platform::CurlHttpClient>();

    DownloadContext context{
        .app = app,
        .manifest = std::move(*manifest),
        .http = std::move(http),
        .env = std::make_shared<platform::ProcessEnv>(),
        .exe_folder = executable_folder(),
    };
    // The downloads wait on the network for minutes: they run on the blocking pool.
    auto job = rt::spawn_blocking([context = std::move(context)] {
        return download_dependencies(context);
    });
    auto done = job.get();
    if (!done) return err(done.error());
    return ipc::nothing();
}

}  // namespace vh::dependencies
