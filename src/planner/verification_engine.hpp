#pragma once
// Confirms a plan step by its verification command's exit code.

#include <memory>
#include <optional>
#include <string>

#include "platform/command_shell.hpp"
#include "planner/task_executor.hpp"

namespace vh::planner {

struct VerificationEngine {
    std::shared_ptr<platform::CommandShell> shell;  // null: every command fails to start
    platform::Seconds limit = kCommandTimeLimit;
    // A stop request ends the running command; the step is then not confirmed.
    std::stop_token stop{};

    // An absent or empty command confirms, with nothing run or printed. Otherwise prints
    // "VerificationEngine: Verifying step via cmd: '<text>'" and runs it: true exactly on exit
    // 0, after "VerificationEngine: Verification command finished with status:
    // success=<bool>, code=<n>"; false after "VerificationEngine: Error running verification
    // command: <quoted error>" or "VerificationEngine: Verification command timed out after
    // <n> seconds" or "VerificationEngine: Verification command stopped" on the error stream.
    bool verify_step(const std::optional<std::string>& command) const;
};

}  // namespace vh::planner
