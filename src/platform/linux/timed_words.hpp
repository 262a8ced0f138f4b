#pragma once
// The words of a recognizer's hypothesis with the frames they span, and the part of such a
// hypothesis that was said after a given moment. Used to take a command's free words ("remember
// that ...") from the general model's hearing of the whole utterance, where its n-gram model
// has the words before them as context, rather than from a second decode of the cut-off audio.

#include <span>
#include <string>
#include <string_view>

namespace vh::platform {

struct TimedWord {
    std::string word;  // as the recognizer gives it, maybe with a pronunciation mark ("to(3)")
    int first = 0;     // its first frame
    int last = 0;      // its last frame
};

// The word without the dictionary's alternative-pronunciation mark: "to(3)" gives "to".
std::string_view without_pronunciation_mark(std::string_view word);

// The words said mostly at or after `frame` (the middle of their span not before it), marks
// dropped, joined by single spaces; "" when there are none.
std::string words_after(std::span<const TimedWord> words, int frame);

}  // namespace vh::platform
