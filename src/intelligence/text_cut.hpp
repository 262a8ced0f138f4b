#pragma once
// Argument values taken from the received text. The argument rules cut and test the normalised
// text N exactly as written; a Cut remembers, for each byte it keeps, which byte of N it is. An
// ArgumentSource turns a cut back into a value from the received text: from the first to the last
// kept character, so letter case and the ".,?!" inside come back while those before or after stay
// out (except dots that begin the value's first word, which belong to paths such as "./x");
// pieces separated by a removal are joined as in N; a word changed by a speech fix-up keeps its
// fixed form; finally every placeholder is replaced by its reference value for a command slot,
// or by the words it replaced for text that is passed on as typed.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "intelligence/normalise.hpp"

namespace vh::intelligence {

class Cut {
public:
    // All of n.
    explicit Cut(std::string_view n);

    const std::string& text() const noexcept { return text_; }
    bool empty() const noexcept { return text_.empty(); }
    bool starts_with(std::string_view s) const noexcept { return text_.starts_with(s); }
    bool ends_with(std::string_view s) const noexcept { return text_.ends_with(s); }
    bool contains(std::string_view s) const noexcept;

    // Deletes every occurrence of the phrase, left to right, without searching the result again.
    Cut& remove(std::string_view phrase);
    // Drops the prefix or suffix when the text has it; tells whether it did.
    bool strip_prefix(std::string_view prefix);
    bool strip_suffix(std::string_view suffix);
    // Drops spaces at both ends (N holds no other white space).
    Cut& trim();

    // The kept bytes as runs of consecutive bytes of N: [begin, end) pairs in N.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> runs() const;

private:
    void erase(std::size_t pos, std::size_t count);

    std::string text_;
    std::vector<std::uint32_t> at_;  // for each byte of text_, its index in N
};

class ArgumentSource {
public:
    // `typed_words` are the words each placeholder replaced (see ResolvedCommand::typed_words);
    // a placeholder without one reads as its value.
    ArgumentSource(std::string_view received, const NormalisedText& normalised,
                   const std::vector<std::string>& values,
                   std::vector<std::string> typed_words = {})
        : received_(received), normalised_(normalised), values_(values),
          typed_words_(std::move(typed_words)) {
        for (std::size_t i = typed_words_.size(); i < values_.size(); ++i) {
            typed_words_.push_back(values_[i]);
        }
    }

    // The value of a cut of N, for a command slot: placeholders become their values. Dots right
    // before the first kept character, in the same received word, come back too ("./x", ".env").
    std::string render(const Cut& cut) const;
    // The same piece as typed: placeholders become the words they replaced.
    std::string render_typed(const Cut& cut) const;
    // The whole received text as typed, trimmed (the conversation prompt).
    std::string render_whole() const;

    const std::string& n() const noexcept { return normalised_.text; }
    const std::vector<std::string>& typed_words() const noexcept { return typed_words_; }

private:
    std::string joined(const Cut& cut) const;
    std::string render_run(std::uint32_t begin, std::uint32_t end, bool leading) const;
    // The received bytes [begin, end) of the word of N at [word_begin, word_end) restricted to
    // [begin, end), or the N bytes when the word was changed by a fix-up.
    std::string word_piece(std::uint32_t word_begin, std::uint32_t word_end, std::uint32_t begin,
                           std::uint32_t end, std::size_t& received_begin,
                           std::size_t& received_end) const;
    std::size_t code_point_end(std::size_t offset) const;

    std::string_view received_;
    const NormalisedText& normalised_;
    const std::vector<std::string>& values_;
    std::vector<std::string> typed_words_;
};

}  // namespace vh::intelligence
