#include "platform/fake/scripted_command_shell.hpp"

#include <utility>

namespace vh::platform::fake {

CommandOutcome finished(int exit_code, std::string out, std::string err) {
    ProcessOutput output;
    output.exit_code = exit_code;
    output.out = std::move(out);
    output.err = std::move(err);
    return CommandFinished{std::move(output)};
}

void ScriptedCommandShell::add_rule(std::string text, CommandOutcome outcome) {
    std::lock_guard lock(mutex_);
    rules_.insert_or_assign(std::move(text), std::move(outcome));
}

void ScriptedCommandShell::set_hook(Hook hook) {
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
}

CommandOutcome ScriptedCommandShell::run(std::string_view text, Seconds limit,
                                         std::stop_token stop) {
    Hook hook;
    {
        std::lock_guard lock(mutex_);
        texts_.emplace_back(text);
        last_limit_ = limit;
        hook = hook_;
    }
    if (hook) hook(text);
    if (stop.stop_requested()) return CommandStopped{};
    std::lock_guard lock(mutex_);
    const auto found = rules_.find(text);
    if (found == rules_.end()) {
        return CommandStartFailed{"No such file or directory (os error 2)"};
    }
    return found->second;
}

std::vector<std::string> ScriptedCommandShell::texts() const {
    std::lock_guard lock(mutex_);
    return texts_;
}

Seconds ScriptedCommandShell::last_limit() const {
    std::lock_guard lock(mutex_);
    return last_limit_;
}

}  // namespace vh::platform::fake
