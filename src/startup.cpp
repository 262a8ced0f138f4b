#include "startup.hpp"

#include <memory>
#include <string>
#include <utility>

#include "app_state.hpp"
#include "control/emergency_stop.hpp"
#include "data_folder.hpp"
#include "diag/diag.hpp"
#include "ipc/command_registry.hpp"
#include "ipc/dispatch.hpp"
#include "setup_hook.hpp"
#include "shell/app.hpp"
#include "voice/speech_services.hpp"
#include "voice/tts.hpp"

namespace vh::startup {
namespace {

int fail(const std::string& line) {
    diag::err(line);
    return kStartupFailureExit;
}

}  // namespace

int run(const RunOptions& options) {
    // Held until the run ends, so that a second start on the same data folder stops here.
    const platform::ProcessEnv process_env;
    const platform::Env& env = options.state.platform.env
                                   ? *options.state.platform.env
                                   : static_cast<const platform::Env&>(process_env);
    auto claimed = data_folder::claim(env);
    if (!claimed) return fail(claimed.error());

    auto state = app_state::build_app_state(options.state);
    if (!state) return fail(state.error());

    // From here on replies are spoken through the application's platform.
    voice::install_program_speech(options.state.platform);

    shell::Builder builder(options.state.platform, options.backend);
    builder.open_url_plugin()
        .manage(*state)
        .invoke_handler(ipc::invoke_handler(
            std::make_shared<const ipc::CommandRegistry>(ipc::make_command_registry())))
        .setup(setup_hook);

    auto context = make_context_on_own_thread(options.context_factory);
    if (!context) {
        return fail(
            "Failed to create a thread with an 8 MiB stack for the application context: " +
            context.error());
    }
    if (!*context) return fail(std::string(kContextFailed) + context->error());

    auto app = builder.build(**context);
    if (!app) return fail(std::string(kBuildFailed) + app.error());

    return (*app)->run([](shell::AppHandle& handle, shell::RunEvent event) {
        if (event != shell::RunEvent::Exit) return;
        stop_listening();
        if (const auto running = handle.state<app_state::AppState>()) {
            control::end_work_at_exit(*running);
        }
        diag::out(kExitingLine);
        voice::tts::stop();
    });
}

}  // namespace vh::startup
