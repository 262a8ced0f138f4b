#include "platform/linux/timed_words.hpp"

namespace vh::platform {

std::string_view without_pronunciation_mark(std::string_view word) {
    if (!word.ends_with(')')) return word;
    const auto open = word.rfind('(');
    if (open == std::string_view::npos || open == 0 || open + 2 >= word.size()) return word;
    const std::string_view number = word.substr(open + 1, word.size() - open - 2);
    for (const char c : number) {
        if (c < '0' || c > '9') return word;
    }
    return word.substr(0, open);
}

std::string words_after(std::span<const TimedWord> words, int frame) {
    std::string said;
    for (const TimedWord& timed : words) {
        // first + last >= 2 * frame: the middle of the word is at or after the frame, without
        // rounding.
        if (timed.first + timed.last < 2 * frame) continue;
        if (!said.empty()) said += ' ';
        said += without_pronunciation_mark(timed.word);
    }
    return said;
}

}  // namespace vh::platform
