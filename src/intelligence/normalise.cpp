#include "intelligence/normalise.hpp"

#include <array>
#include <cstdint>
#include <string>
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

// Builds N in one pass over the received text, word by word, with the index map alongside.
class Builder {
public:
    explicit Builder(std::size_t size) {
        out_.text.reserve(size);
        out_.source.reserve(size);
    }

    void white_space(std::uint32_t at) {
        if (!in_word_) return;
        finish_word();
        in_word_ = false;
        space_after_ = at;
    }

    // A kept code point at byte `at`, lower-cased.
    void kept(std::uint32_t at, std::string_view lowered) {
        if (!in_word_) {
            if (!out_.text.empty()) {
                out_.text.push_back(' ');
                out_.source.push_back(space_after_);
            }
            in_word_ = true;
            word_begin_ = out_.text.size();
            first_kept_ = at;
        }
        last_kept_ = at;
        out_.text += lowered;
        out_.source.insert(out_.source.end(), lowered.size(), at);
    }

    NormalisedText finish() && {
        if (in_word_) finish_word();
        return std::move(out_);
    }

private:
    // A word changed by a speech fix-up: every byte but the last refers to the first kept code
    // point of the word it replaced, the last one to that word's last kept code point.
    void finish_word() {
        const std::string_view fixed =
            speech_fix_up(std::string_view(out_.text).substr(word_begin_));
        if (fixed.empty()) return;
        out_.text.resize(word_begin_);
        out_.source.resize(word_begin_);
        out_.text += fixed;
        out_.source.insert(out_.source.end(), fixed.size() - 1, first_kept_);
        out_.source.push_back(last_kept_);
    }

    NormalisedText out_;
    bool in_word_ = false;
    std::size_t word_begin_ = 0;
    std::uint32_t first_kept_ = 0;
    std::uint32_t last_kept_ = 0;
    std::uint32_t space_after_ = 0;  // the first white-space code point after the last word
};

}  // namespace

NormalisedText normalise(std::string_view received) {
    Builder builder(received.size());
    for (std::size_t pos = 0; pos < received.size();) {
        const auto start = static_cast<std::uint32_t>(pos);
        const char32_t cp = text::next_code_point(received, pos);
        if (text::is_white_space(cp)) {
            builder.white_space(start);
        } else if (!is_deleted_by_normalisation(cp)) {
            if (cp < 0x80) {
                const char c = static_cast<char>(cp);
                const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
                builder.kept(start, std::string_view(&lower, 1));
            } else {
                builder.kept(start, text::lower_code_point(cp));
            }
        }
    }
    return std::move(builder).finish();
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
