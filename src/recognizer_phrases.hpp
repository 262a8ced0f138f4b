#pragma once
// The phrases the local speech recognizer listens for: everything the assistant understands by
// heart, taken from the very lists its matching code reads, so a phrase added to a command
// definition is heard without being written down twice.

#include <span>
#include <string>
#include <vector>

#include "intelligence/command_registry.hpp"

namespace vh::recognizer_phrases {

// In this order, each phrase once: the built-in command definitions (phrase, then synonyms),
// the plug-in definitions, the task-control phrases, the emergency phrases and the voice
// preference commands (personality switches, speeds, voices); then the beginnings of the commands
// that take the user's own words, each ending in platform::kFreeWordsMark ("search for ...").
std::vector<std::string> assemble(std::span<const intelligence::CommandDefinition> built_in,
                                  std::span<const intelligence::CommandDefinition> plugins);

}  // namespace vh::recognizer_phrases
