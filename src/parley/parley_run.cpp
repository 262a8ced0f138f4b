#include "parley/parley_run.hpp"

#include <exception>
#include <optional>
#include <utility>

#include "app_state.hpp"
#include "diag/diag.hpp"
#include "parley/scenarios.hpp"
#include "parley/test_database.hpp"
#include "rt/runtime.hpp"
#include "shell/app.hpp"
#include "shell/headless/recording_backend.hpp"
#include "startup.hpp"
#include "voice/speech_services.hpp"

namespace vh::parley {
namespace {

int fail(const std::string& line) { return report(CheckFailed{line}); }

// Decides on the arguments: the test database path (none: the default), or the exit code of a
// first argument that is an option.
struct Arguments {
    std::optional<std::string> database_path;
    std::optional<int> exit_now;
};

Arguments read_arguments(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return {};
    const std::string& first = arguments.front();
    // Never a path: it would make a file named like an option.
    if (first.starts_with('-')) {
        if (first == "-h" || first == "--help") {
            diag::out(kUsage);
            return {std::nullopt, 0};
        }
        diag::err(kUsage);
        return {std::nullopt, kUsageExit};
    }
    return {first, std::nullopt};
}

}  // namespace

int run(const ParleyOptions& options) {
    const Arguments arguments = read_arguments(options.arguments);
    if (arguments.exit_now) return *arguments.exit_now;

    // The process-wide run time serves the tasks the command pipeline starts. It is never
    // stopped: the program ends the process instead.
    try {
        (void)rt::runtime();
    } catch (const std::exception& error) {
        return fail(std::string("Failed building the Runtime: ") + error.what());
    }

    diag::out(kTitle);
    auto test_db = open_test_database(arguments.database_path, options.platform);
    if (!test_db) return fail(std::string(kOpenFailed) + test_db.error());

    app_state::AppStateOptions state_options;
    state_options.store = test_db->store;
    state_options.platform = options.platform;
    state_options.handlers = app_state::HandlerSet::Parley;
    auto state = app_state::build_app_state(state_options);
    if (!state) return fail(state.error());
    const auto conversation = (*state)->conversation;

    // An application object without windows, input or output: its event loop never runs.
    shell::Builder builder(options.platform, shell::headless::recording_backend());
    builder.manage(*state);
    auto context = startup::make_context_on_own_thread(options.context_factory);
    if (!context) return fail("unable to create thread with 8MiB stack: " + context.error());
    if (!*context) return fail(std::string(startup::kContextFailed) + context->error());
    auto app = builder.build(**context);
    if (!app) return fail(std::string(startup::kBuildFailed) + app.error());

    // Replies are spoken as the desktop program speaks them; the run never waits for them.
    voice::install_program_speech(options.platform);

    if (const int code = report(resolve_references(*conversation)); code != 0) return code;
    const auto managed = (*app)->handle().state<app_state::AppState>();
    if (const int code = report(verify_launch(options.platform, *managed, (*app)->handle()));
        code != 0) {
        return code;
    }
    if (const int code = report(check_execution_memory(*test_db->store)); code != 0) return code;
    diag::out("");
    diag::out(kPassedLine);

    // The store is still open through the application's state: its files go all the same, and
    // the application and state end with the process.
    test_db->store.reset();
    delete_test_database(test_db->path);
    return 0;
}

}  // namespace vh::parley
