#pragma once
// The command grammar of the local recognizer: the phrases the assistant understands, as the
// recognizer's words, written as one JSGF grammar. An utterance the grammar takes is one command
// or several joined by "and" ("open notepad and volume up"), as the command pipeline splits
// chains, or the beginning of a command that takes the user's own words ("search for ...")
// followed by any words; those words are heard again by the general model. Nothing here knows
// the recognizer itself: which words it knows is asked through a callback.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vh::platform {

// The phrase as the recognizer's words: lower-cased, split at white space, every character but
// ASCII letters, digits and inner apostrophes dropped ("What's on my screen?" gives "what's on
// my screen"). Empty when no word is left.
std::string spoken_form(std::string_view phrase);

// The grammar's phrases as spoken forms, each once and in first-seen order.
struct GrammarPhrases {
    std::vector<std::string> commands;  // whole commands
    std::vector<std::string> openings;  // beginnings the user's own words follow
};

// The phrases sorted into whole commands and openings (a phrase ending in kFreeWordsMark),
// leaving out every phrase with a word the recognizer does not know: one unknown word would
// make the whole grammar fail to load.
GrammarPhrases grammar_phrases(std::span<const std::string> phrases,
                               const std::function<bool(std::string_view)>& known_word);

// The JSGF text: a public rule <utterance> of one <command> or several joined by "and", or one
// <opening> followed by one or more of the grammar's own words, which stand in for whatever
// words the user says there. Empty when there are no commands and no openings (no grammar).
std::string jsgf_grammar(const GrammarPhrases& phrases);

// The opening a hypothesis of that grammar starts with: its words (one space between them) and
// how many they are.
struct MatchedOpening {
    std::string words;
    std::size_t length = 0;
    bool operator==(const MatchedOpening&) const = default;
};

// How a hypothesis of that grammar divides: the longest opening it starts with, when it is an
// opening followed by other words and not a chain of whole commands; none otherwise.
std::optional<MatchedOpening> matched_opening(const GrammarPhrases& phrases,
                                              std::string_view hypothesis);

}  // namespace vh::platform
