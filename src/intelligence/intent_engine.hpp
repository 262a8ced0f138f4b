#pragma once
// The intent engine turns one command text into at most one ActionRequest, offline. The text
// passes through: normalisation; early decisions (resume speaking, remember, who/what/where); the
// registry pass (whole-word containment and equality against the command phrases); the fuzzy pass
// below 0.8; the keyword fall-back below 0.7; the conversation fall-back below 0.6; the mapping of
// the intent name to an action; and the arguments. The matching operation itself is
// CommandRegistry::parse_intent (IntentEngine is the registry).
//
// Matching reads only the text with placeholders: a resolved reference is one word without
// letters and matches nothing, so outside text never changes what a command means. The values
// come back only inside argument values.

#include <array>
#include <string_view>

#include "action_bus/action_types.hpp"
#include "intelligence/command_registry.hpp"
#include "intelligence/normalise.hpp"

namespace vh::intelligence {

// Similarity of two texts: 1 - d / n, where d is the Levenshtein distance over code points and n
// the larger code-point count; two empty texts give 1.0.
double fuzzy_match(std::string_view a, std::string_view b);

// Whether the request is the general conversation request: what a text the engine cannot place
// becomes (and what a command whose intent is "conversation" maps to).
bool is_general_conversation(const action_bus::ActionRequest& request);

// The spoken beginnings of the memory store: whatever follows is remembered ("that" right after
// "remember" joins a clause and is not kept).
inline constexpr std::string_view kRememberPrefix = "remember ";
inline constexpr std::array<std::string_view, 2> kRememberOpenings = {"remember that ",
                                                                       kRememberPrefix};

}  // namespace vh::intelligence
