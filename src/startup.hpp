#pragma once
// Program start-up: builds the shared state, hands it to the shell with the IPC dispatcher and
// the setup hook, makes the application context on a thread with a large stack, builds the
// application and runs its event loop until the program ends.

#include <string_view>

#include "app_state.hpp"
#include "context_thread.hpp"
#include "core/result.hpp"
#include "shell/app_context.hpp"
#include "shell/backend.hpp"

namespace vh::startup {

// Every start-up failure ends the program with this code; a normal end gives 0.
inline constexpr int kStartupFailureExit = 101;

// The failure texts of the context and application steps, followed by the error; the scenario
// program words these two the same.
inline constexpr std::string_view kContextFailed =
    "The generated application context failed during creation: ";
inline constexpr std::string_view kBuildFailed = "Failed to build the application: ";

struct RunOptions {
    app_state::AppStateOptions state;
    // Makes the application context; build_context() unless a test gives another.
    ContextFactory context_factory;
    // The shell backend the application runs on.
    shell::BackendFactory backend;
};

// Runs the program and returns its exit code. Each start-up failure writes one line to
// standard error and gives kStartupFailureExit; so does a start on a data folder that another
// assistant holds (data_folder::claim), before anything else is made.
int run(const RunOptions& options);

// The closing line printed when the application exits.
inline constexpr const char* kExitingLine = "Application is exiting. Stopping speech...";

}  // namespace vh::startup
