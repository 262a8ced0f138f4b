#include "startup.hpp"

#include <pthread.h>

#include <memory>
#include <string>
#include <utility>

#include "action_bus/category_executors.hpp"
#include "data_folder.hpp"
#include "diag/diag.hpp"
#include "ipc/command_registry.hpp"
#include "ipc/dispatch.hpp"
#include "rt/threads.hpp"
#include "setup_hook.hpp"
#include "shell/app.hpp"
#include "voice/speech_services.hpp"
#include "voice/tts.hpp"

namespace vh::startup {
namespace {

// Keeps the factory's own outcome apart from the thread's: the run_with_stack error can then
// only mean that the thread could not be made.
struct ContextOutcome {
    Result<shell::AppContext> context;
};

constexpr const char* kContextThreadName = "vh-context";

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
    // Requests that no handler serves go to the category executors over the real services.
    (*state)->action_bus->set_category_fallback(action_bus::make_legacy_fallback(
        action_bus::make_category_services(options.state.platform)));

    // From here on replies are spoken through the application's platform.
    voice::tts::install(voice::program_speech_services(options.state.platform));

    shell::Builder builder(options.state.platform, options.backend);
    builder.open_url_plugin()
        .manage(*state)
        .invoke_handler(ipc::invoke_handler(
            std::make_shared<const ipc::CommandRegistry>(ipc::make_command_registry())))
        .setup(setup_hook);

    const ContextFactory factory = options.context_factory ? options.context_factory
                                                           : ContextFactory(shell::build_context);
    auto outcome = rt::run_with_stack(kContextStackBytes, [&factory] {
        ::pthread_setname_np(::pthread_self(), kContextThreadName);
        return ContextOutcome{rt::run_catching(factory)};
    });
    if (!outcome) {
        return fail(
            "Failed to create a thread with an 8 MiB stack for the application context: " +
            outcome.error());
    }
    if (!outcome->context) {
        return fail("The generated application context failed during creation: " +
                    outcome->context.error());
    }

    auto app = builder.build(*outcome->context);
    if (!app) return fail("Failed to build the application: " + app.error());

    return (*app)->run([](shell::AppHandle&, shell::RunEvent event) {
        if (event != shell::RunEvent::Exit) return;
        diag::out(kExitingLine);
        voice::tts::stop();
    });
}

}  // namespace vh::startup
