#include "planner/verification_engine.hpp"

#include "diag/diag.hpp"
#include "text/debug_quote.hpp"

namespace vh::planner {

bool VerificationEngine::verify_step(const std::optional<std::string>& command) const {
    if (!command || command->empty()) return true;
    diag::out("VerificationEngine: Verifying step via cmd: '" + *command + "'");
    const platform::CommandOutcome outcome = run_on(shell, *command, limit, stop);
    if (std::holds_alternative<platform::CommandStopped>(outcome)) {
        diag::err("VerificationEngine: Verification command stopped");
        return false;
    }
    if (const auto* failed = std::get_if<platform::CommandStartFailed>(&outcome)) {
        diag::err("VerificationEngine: Error running verification command: " +
                  text::debug_quote(failed->text));
        return false;
    }
    if (const auto* late = std::get_if<platform::CommandTimedOut>(&outcome)) {
        diag::err("VerificationEngine: Verification command " + timed_out_tail(late->seconds));
        return false;
    }
    const int code = std::get<platform::CommandFinished>(outcome).output.exit_code;
    const bool success = code == 0;
    diag::out("VerificationEngine: Verification command finished with status: success=" +
              std::string(success ? "true" : "false") + ", code=" + std::to_string(code));
    return success;
}

}  // namespace vh::planner
