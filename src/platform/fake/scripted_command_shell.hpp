#pragma once
// A command shell that runs nothing: rules by exact text give the outcome (a text without a
// rule fails to start, as a missing program would). An optional hook runs inside run() before
// the outcome is given (to advance a fake clock, pause, cancel or block); a stop requested by
// the time the hook returns gives CommandStopped. Every text is recorded. Safe to use from
// several threads.

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/command_shell.hpp"

namespace vh::platform::fake {

// Outcome helpers for rules.
CommandOutcome finished(int exit_code, std::string out = {}, std::string err = {});

class ScriptedCommandShell final : public CommandShell {
public:
    using Hook = std::function<void(std::string_view text)>;

    void add_rule(std::string text, CommandOutcome outcome);
    void set_hook(Hook hook);

    CommandOutcome run(std::string_view text, Seconds limit, std::stop_token stop) override;

    std::vector<std::string> texts() const;
    // The limit of the latest run.
    Seconds last_limit() const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, CommandOutcome, std::less<>> rules_;
    Hook hook_;
    std::vector<std::string> texts_;
    Seconds last_limit_{0};
};

}  // namespace vh::platform::fake
