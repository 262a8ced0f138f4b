#pragma once
// The normalised form N of a command text, which every matching rule reads: lower case (the full
// mapping of each code point), without ".", ",", "?" and "!", the speech fix-ups applied to whole
// words, words joined by single spaces. The index map ties each byte of N to the received text,
// so argument values can be taken from what was received rather than from N.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vh::intelligence {

struct NormalisedText {
    std::string text;  // N
    // For each byte of N, the byte offset in the received text of the code point it came from.
    // A joining space refers to the first white-space code point between its two words. Every
    // byte of a word changed by a speech fix-up refers to the first kept code point of the word it
    // replaced, except its last byte, which refers to that word's last kept code point.
    std::vector<std::uint32_t> source;
};

NormalisedText normalise(std::string_view received);

// The characters normalisation deletes: ".", ",", "?" and "!".
bool is_deleted_by_normalisation(char32_t cp);

// The word test of the power and volume rules: " " + n + " " contains " " + word + " ". `word`
// may hold several words separated by single spaces.
bool contains_word(std::string_view n, std::string_view word);

// The number of words of N.
std::size_t word_count(std::string_view n);

}  // namespace vh::intelligence
