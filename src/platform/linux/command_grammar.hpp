#pragma once
// The command grammar of the local recognizer: the phrases the assistant understands, as the
// recognizer's words, written as one JSGF grammar. An utterance the grammar takes is one command
// or several joined by "and" ("open notepad and volume up"), as the command pipeline splits
// chains. Nothing here knows the recognizer itself: which words it knows is asked through a
// callback.

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vh::platform {

// The phrase as the recognizer's words: lower-cased, split at white space, every character but
// ASCII letters, digits and inner apostrophes dropped ("What's on my screen?" gives "what's on
// my screen"). Empty when no word is left.
std::string spoken_form(std::string_view phrase);

// The spoken forms of the phrases, each once and in first-seen order, leaving out every phrase
// with a word the recognizer does not know: one unknown word would make the whole grammar fail
// to load.
std::vector<std::string> grammar_phrases(std::span<const std::string> phrases,
                                         const std::function<bool(std::string_view)>& known_word);

// The JSGF text over the spoken forms: a public rule <utterance> of one <command> or several
// joined by "and". Empty when there are no phrases (no grammar).
std::string jsgf_grammar(std::span<const std::string> spoken_phrases);

}  // namespace vh::platform
