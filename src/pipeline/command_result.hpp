#pragma once
// What running one command gives back: the reply, how sure the understanding was, how long the
// work took and whether it did what was asked.

#include <cstdint>
#include <string>

namespace vh::pipeline {

struct CommandResult {
    std::string reply;
    double confidence = 1.0;
    std::uint64_t latency_ms = 0;
    // Decided where the reply is made (the action's own flag, true for a recall or a model
    // answer, false for the local fall-back sentences), never read back from the reply text.
    bool success = false;

    friend bool operator==(const CommandResult&, const CommandResult&) = default;
};

}  // namespace vh::pipeline
