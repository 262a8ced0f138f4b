#pragma once
// Runs a plan step's command through the command shell and turns the outcome into the step's
// output or error text.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "platform/command_shell.hpp"

namespace vh::planner {

// How long a step or verification command may run before its process group is ended.
inline constexpr platform::Seconds kCommandTimeLimit{300.0};

// When there is no command shell at all.
inline constexpr std::string_view kNoCommandShell = "no command shell is available";

// The start-failure, time-out and exit texts shared by the executor and the verifier.
std::string start_failure_text(std::string_view system_text);  // the text in its quoted form
std::string timed_out_tail(double seconds);  // "timed out after <n> seconds"

struct TaskExecutor {
    std::shared_ptr<platform::CommandShell> shell;  // null: every command fails to start
    platform::Seconds limit = kCommandTimeLimit;

    // Prints "TaskExecutor: Executing shell command: '<text>'". Exit 0 gives standard output
    // (invalid UTF-8 replaced, untrimmed); another exit "Exit code <n>. Stderr: <stderr>"; a
    // start failure "Failed to start command process: <quoted error>"; the time limit
    // "Command timed out after <n> seconds".
    Result<std::string> execute_cmd(std::string_view text) const;
};

// The outcome of the text on the shell, a missing shell counting as a start failure.
platform::CommandOutcome run_on(const std::shared_ptr<platform::CommandShell>& shell,
                                std::string_view text, platform::Seconds limit);

}  // namespace vh::planner
