#include "planner/task_executor.hpp"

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

platform::CommandOutcome run_on(const std::shared_ptr<platform::CommandShell>& shell,
                                std::string_view text, platform::Seconds limit) {
    if (!shell) return platform::CommandStartFailed{std::string(kNoCommandShell)};
    return shell->run(text, limit);
}

Result<std::string> TaskExecutor::execute_cmd(std::string_view text) const {
    diag::out("TaskExecutor: Executing shell command: '" + std::string(text) + "'");
    const platform::CommandOutcome outcome = run_on(shell, text, limit);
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
