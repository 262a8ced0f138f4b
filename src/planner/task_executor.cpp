#include "planner/task_executor.hpp"

#include <condition_variable>
#include <mutex>

#include "diag/diag.hpp"
#include "text/debug_quote.hpp"
#include "text/numbers.hpp"
#include "text/utf8.hpp"

namespace vh::planner {

std::string start_failure_text(std::string_view system_text) {
    return "Failed to start command process: " + text::debug_quote(system_text);
}

std::string timed_out_tail(double seconds) {
    return "timed out after " + text::format_real(seconds) + " seconds";
}

namespace {

// How many commands run through run_on right now.
struct RunningCommands {
    std::mutex mutex;
    std::condition_variable idle;
    std::size_t count = 0;
};

RunningCommands& running_commands() {
    static auto* running = new RunningCommands;  // never destroyed: threads may outlive main
    return *running;
}

class CountedRun {
public:
    CountedRun() {
        std::lock_guard lock(running_commands().mutex);
        ++running_commands().count;
    }
    ~CountedRun() {
        RunningCommands& running = running_commands();
        std::lock_guard lock(running.mutex);
        if (--running.count == 0) running.idle.notify_all();
    }
    CountedRun(const CountedRun&) = delete;
    CountedRun& operator=(const CountedRun&) = delete;
};

}  // namespace

platform::CommandOutcome run_on(const std::shared_ptr<platform::CommandShell>& shell,
                                std::string_view text, platform::Seconds limit,
                                std::stop_token stop) {
    if (!shell) return platform::CommandStartFailed{std::string(kNoCommandShell)};
    if (stop.stop_requested()) return platform::CommandStopped{};
    const CountedRun counted;
    return shell->run(text, limit, std::move(stop));
}

bool wait_for_running_commands(std::chrono::steady_clock::time_point deadline) {
    RunningCommands& running = running_commands();
    std::unique_lock lock(running.mutex);
    return running.idle.wait_until(lock, deadline, [&running] { return running.count == 0; });
}

Result<std::string> TaskExecutor::execute_cmd(std::string_view text) const {
    diag::out("TaskExecutor: Executing shell command: '" + std::string(text) + "'");
    const platform::CommandOutcome outcome = run_on(shell, text, limit, stop);
    if (std::holds_alternative<platform::CommandStopped>(outcome)) {
        return err(std::string(kCommandStopped));
    }
    if (const auto* failed = std::get_if<platform::CommandStartFailed>(&outcome)) {
        return err(start_failure_text(failed->text));
    }
    if (const auto* late = std::get_if<platform::CommandTimedOut>(&outcome)) {
        return err("Command " + timed_out_tail(late->seconds));
    }
    const platform::ProcessOutput& output = std::get<platform::CommandFinished>(outcome).output;
    if (output.exit_code == 0) return text::utf8_lossy(output.out);
    return err("Exit code " + std::to_string(output.exit_code) +
               ". Stderr: " + text::utf8_lossy(output.err));
}

}  // namespace vh::planner
