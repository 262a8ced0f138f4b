#include "intelligence/normalise.hpp"

#include <array>
#include <utility>

#include "text/case_fold.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace vh::intelligence {

namespace {

// Whole words that speech recognition mishears, and what they become; empty when the word stays.
std::string_view speech_fix_up(std::string_view word) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kFixUps = {{
        {"piles", "files"},
        {"tiles", "files"},
        {"clothes", "close"},
        {"claude", "close"},
        {"closed", "close"},
        {"clothe", "close"},
    }};
    for (const auto& [heard, meant] : kFixUps) {
        if (word == heard) return meant;
    }
    return {};
}

// One word of N with the sources of its bytes.
struct Word {
    std::string text;
    std::vector<std::uint32_t> source;
    std::uint32_t first_kept = 0;   // the first code point that gave bytes
    std::uint32_t last_kept = 0;    // the last code point that gave bytes
    std::uint32_t space_after = 0;  // the first white-space code point after the word
};

// The words of the received text, lower-cased, without the deleted characters; words that held
// only deleted characters are dropped.
std::vector<Word> split_words(std::string_view received) {
    std::vector<Word> words;
    Word word;
    std::string lowered;
    for (std::size_t pos = 0; pos < received.size();) {
        const auto start = static_cast<std::uint32_t>(pos);
        const char32_t cp = text::next_code_point(received, pos);
        if (text::is_white_space(cp)) {
            if (!word.text.empty()) {
                word.space_after = start;
                words.push_back(std::move(word));
            }
            word = Word{};
            continue;
        }
        if (is_deleted_by_normalisation(cp)) continue;
        lowered = text::lower_code_point(cp);
        if (word.text.empty()) word.first_kept = start;
        word.last_kept = start;
        word.text += lowered;
        word.source.insert(word.source.end(), lowered.size(), start);
    }
    if (!word.text.empty()) words.push_back(std::move(word));
    return words;
}

}  // namespace

NormalisedText normalise(std::string_view received) {
    NormalisedText out;
    out.text.reserve(received.size());
    out.source.reserve(received.size());
    const std::vector<Word> words = split_words(received);
    for (std::size_t k = 0; k < words.size(); ++k) {
        const Word& word = words[k];
        if (k > 0) {
            out.text.push_back(' ');
            out.source.push_back(words[k - 1].space_after);
        }
        const std::string_view fixed = speech_fix_up(word.text);
        if (fixed.empty()) {
            out.text += word.text;
            out.source.insert(out.source.end(), word.source.begin(), word.source.end());
        } else {
            out.text += fixed;
            out.source.insert(out.source.end(), fixed.size() - 1, word.first_kept);
            out.source.push_back(word.last_kept);
        }
    }
    return out;
}

bool is_deleted_by_normalisation(char32_t cp) {
    return cp == U'.' || cp == U',' || cp == U'?' || cp == U'!';
}

bool contains_word(std::string_view n, std::string_view word) {
    if (word.empty()) return false;
    for (std::size_t at = n.find(word); at != std::string_view::npos; at = n.find(word, at + 1)) {
        const bool clear_before = at == 0 || n[at - 1] == ' ';
        const std::size_t end = at + word.size();
        const bool clear_after = end == n.size() || n[end] == ' ';
        if (clear_before && clear_after) return true;
    }
    return false;
}

std::size_t word_count(std::string_view n) { return text::split_white(n).size(); }

}  // namespace vh::intelligence
