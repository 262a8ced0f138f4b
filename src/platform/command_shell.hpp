#pragma once
// Running a command text, as a plan step or its verification gives it. The outcome is the
// finished process's output, the reason it could not start, or the time limit it ran into
// (after which its process group was ended). Standard input is empty.

#include <chrono>
#include <string>
#include <string_view>
#include <variant>

#include "platform/process_runner.hpp"

namespace vh::platform {

struct CommandFinished {
    ProcessOutput output;
};
struct CommandStartFailed {
    std::string text;  // the system's text, or why the command was refused
};
struct CommandTimedOut {
    double seconds = 0;
};

using CommandOutcome = std::variant<CommandFinished, CommandStartFailed, CommandTimedOut>;

class CommandShell {
public:
    virtual ~CommandShell() = default;
    virtual CommandOutcome run(std::string_view text, Seconds limit) = 0;
};

}  // namespace vh::platform
