#pragma once
// Running a command text, as a plan step or its verification gives it. The outcome is the
// finished process's output, the reason it could not start, the time limit it ran into, or the
// stop that ended it (after either, its process group was ended: SIGTERM, then SIGKILL 2 s
// later). Standard input is empty.

#include <chrono>
#include <stop_token>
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
// A stop was requested while the command ran (or before it started: then nothing ran).
struct CommandStopped {};

using CommandOutcome =
    std::variant<CommandFinished, CommandStartFailed, CommandTimedOut, CommandStopped>;

class CommandShell {
public:
    virtual ~CommandShell() = default;
    // A stop request ends the command's process group at once.
    virtual CommandOutcome run(std::string_view text, Seconds limit, std::stop_token stop) = 0;
};

}  // namespace vh::platform
