#pragma once
// The command shells of this system. DirectCommandShell (the default) splits the text with
// split_command_words and runs the first word, found on PATH, with the rest as its arguments:
// no shell ever sees the text. PowerShellCommandShell gives the text to "powershell"
// -NoProfile -Command, for users who have it and ask for it with VH_POWERSHELL=1. Both run with
// an empty standard input, capture both streams and end the process group at the time limit.

#include <memory>

#include "platform/command_shell.hpp"
#include "platform/env.hpp"
#include "platform/process_runner.hpp"

namespace vh::platform {

class DirectCommandShell final : public CommandShell {
public:
    explicit DirectCommandShell(std::shared_ptr<ProcessRunner> runner)
        : runner_(std::move(runner)) {}
    // A refused or unterminated text is a start failure and starts nothing; a blank text
    // finishes at once with exit 0 and no output.
    CommandOutcome run(std::string_view text, Seconds limit, std::stop_token stop) override;

private:
    std::shared_ptr<ProcessRunner> runner_;
};

class PowerShellCommandShell final : public CommandShell {
public:
    explicit PowerShellCommandShell(std::shared_ptr<ProcessRunner> runner)
        : runner_(std::move(runner)) {}
    CommandOutcome run(std::string_view text, Seconds limit, std::stop_token stop) override;

private:
    std::shared_ptr<ProcessRunner> runner_;
};

// Runs the job and sorts the runner's answer into an outcome.
CommandOutcome run_command_job(ProcessRunner& runner, const ProcessSpec& job);

// PowerShellCommandShell when VH_POWERSHELL is exactly "1", else DirectCommandShell.
std::shared_ptr<CommandShell> make_linux_command_shell(const Env& env,
                                                       std::shared_ptr<ProcessRunner> runner);

}  // namespace vh::platform
