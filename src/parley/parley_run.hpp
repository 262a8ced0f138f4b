#pragma once
// The scenario program's one pass: the run time, the title, the test database, the application
// state with the three action handlers, an application object that is built but never run, the
// three scenarios, and the clean-up. Standard input is never read.

#include <string>
#include <string_view>
#include <vector>

#include "context_thread.hpp"
#include "platform/platform.hpp"

namespace vh::parley {

inline constexpr std::string_view kUsage = "Usage: parley [TEST_DATABASE_PATH]";
inline constexpr int kUsageExit = 2;
inline constexpr std::string_view kTitle =
    "=== Advanced Conversational Intelligence Engine Integration Test ===";
inline constexpr std::string_view kPassedLine = "=== Integration Test Passed Successfully ===";

struct ParleyOptions {
    // The command-line arguments after the program name: the first is the test database path,
    // the rest are ignored.
    std::vector<std::string> arguments;
    platform::Platform platform;
    // Makes the application context; shell::build_context unless a test gives another.
    startup::ContextFactory context_factory;
};

// Runs the pass and returns the exit code: 0 when every scenario passed, 1 when the execution
// history could not be read, 101 for a failed check or start step, 2 for an unknown option.
// "-h" and "--help" print the usage line and give 0. Speech is installed for the scenarios;
// the caller uninstalls it before ending the process.
int run(const ParleyOptions& options);

}  // namespace vh::parley
