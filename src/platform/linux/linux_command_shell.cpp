#include "platform/linux/linux_command_shell.hpp"

#include <string>
#include <utility>

#include "platform/command_words.hpp"
#include "platform/powershell_job.hpp"

namespace vh::platform {

CommandOutcome run_command_job(ProcessRunner& runner, const ProcessSpec& job) {
    auto ran = runner.run(job);
    if (ran) return CommandFinished{std::move(*ran)};
    // The runner's time-out text; every other failure means the program never ran.
    if (job.timeout && ran.error().starts_with("timed out after ")) {
        return CommandTimedOut{job.timeout->count()};
    }
    if (job.stop.stop_requested() && ran.error() == kCancelledRun) return CommandStopped{};
    return CommandStartFailed{ran.error()};
}

CommandOutcome DirectCommandShell::run(std::string_view text, Seconds limit,
                                       std::stop_token stop) {
    auto words = split_command_words(text);
    if (!words) return CommandStartFailed{words.error()};
    if (words->empty()) return CommandFinished{};
    ProcessSpec job;
    job.program = std::move(words->front());
    job.args.assign(std::make_move_iterator(words->begin() + 1),
                    std::make_move_iterator(words->end()));
    job.timeout = limit;
    job.stop = std::move(stop);
    return run_command_job(*runner_, job);
}

CommandOutcome PowerShellCommandShell::run(std::string_view text, Seconds limit,
                                           std::stop_token stop) {
    ProcessSpec job = powershell_job(text);
    job.timeout = limit;
    job.stop = std::move(stop);
    return run_command_job(*runner_, job);
}

std::shared_ptr<CommandShell> make_linux_command_shell(const Env& env,
                                                       std::shared_ptr<ProcessRunner> runner) {
    if (powershell_opted_in(env)) {
        return std::make_shared<PowerShellCommandShell>(std::move(runner));
    }
    return std::make_shared<DirectCommandShell>(std::move(runner));
}

}  // namespace vh::platform
