#pragma once
// Runs a plan step's command through the command shell and turns the outcome into the step's
// output or error text.

#include <chrono>
#include <memory>
#include <stop_token>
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

// A step's command that a stop ended.
inline constexpr std::string_view kCommandStopped = "Command stopped";

struct TaskExecutor {
    std::shared_ptr<platform::CommandShell> shell;  // null: every command fails to start
    platform::Seconds limit = kCommandTimeLimit;
    // A stop request ends the running command's process group; the step then fails with
    // "Command stopped".
    std::stop_token stop{};

    // Prints "TaskExecutor: Executing shell command: '<text>'". Exit 0 gives standard output
    // (invalid UTF-8 replaced, untrimmed); another exit "Exit code <n>. Stderr: <stderr>"; a
    // start failure "Failed to start command process: <quoted error>"; the time limit
    // "Command timed out after <n> seconds".
    Result<std::string> execute_cmd(std::string_view text) const;
};

// The outcome of the text on the shell, a missing shell counting as a start failure. While it
// runs the command counts as running work (below).
platform::CommandOutcome run_on(const std::shared_ptr<platform::CommandShell>& shell,
                                std::string_view text, platform::Seconds limit,
                                std::stop_token stop = {});

// Waits until no command started through run_on is still running, or the deadline passes;
// whether none is. The program's exit calls it after stopping every task, so that the process
// groups of stopped commands are ended before it goes.
bool wait_for_running_commands(std::chrono::steady_clock::time_point deadline);

}  // namespace vh::planner
