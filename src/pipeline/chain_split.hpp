#pragma once
// One utterance may ask for two things ("open chrome and then open notepad"). The split cuts
// such a text into at most two sub-commands, each run on its own afterwards. It reads only the
// text, the vocabulary and the plug-in phrases.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "intelligence/command_registry.hpp"

namespace vh::pipeline {

// The sub-commands of the text: one or two trimmed, non-empty texts, or the whole text trimmed
// when nothing remains. Separators (" and then ", " then ", " and also ", " after that ") split
// where they are written, lower case only. Otherwise " and " splits when both halves begin with
// a chain verb (a whole word: "google maps" does not begin with "go"), or when the first half's
// first word is a chain verb and the second half is an application word of the vocabulary (the
// verb is carried: "open chrome and notepad") or a plug-in phrase ("open chrome and git
// status"). Anything else stays one command, so "search cats and dogs" is one search. A
// dangling " and then" at the end (nothing after it) is dropped first.
std::vector<std::string> split_chained_commands(
    std::string_view text, const intelligence::Vocabulary& vocabulary,
    std::span<const intelligence::CommandDefinition> plugin_defs);

}  // namespace vh::pipeline
