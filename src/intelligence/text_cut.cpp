#include "intelligence/text_cut.hpp"

#include <algorithm>
#include <optional>

#include "resolved_command.hpp"
#include "text/case_fold.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace vh::intelligence {

namespace {

// A received word folded as normalisation folds it, before the speech fix-ups.
std::string fold_word(std::string_view word) {
    std::string out;
    for (std::size_t pos = 0; pos < word.size();) {
        const char32_t cp = text::next_code_point(word, pos);
        if (!is_deleted_by_normalisation(cp)) out += text::lower_code_point(cp);
    }
    return out;
}

bool may_be_fixed_up(std::string_view n_word) { return n_word == "files" || n_word == "close"; }

}  // namespace

Cut::Cut(std::string_view n) : text_(n), at_(n.size()) {
    for (std::size_t i = 0; i < at_.size(); ++i) at_[i] = static_cast<std::uint32_t>(i);
}

bool Cut::contains(std::string_view s) const noexcept {
    return text_.find(s) != std::string::npos;
}

void Cut::erase(std::size_t pos, std::size_t count) {
    text_.erase(pos, count);
    at_.erase(at_.begin() + static_cast<std::ptrdiff_t>(pos),
              at_.begin() + static_cast<std::ptrdiff_t>(pos + count));
}

Cut& Cut::remove(std::string_view phrase) {
    if (phrase.empty()) return *this;
    std::string text;
    std::vector<std::uint32_t> at;
    text.reserve(text_.size());
    at.reserve(at_.size());
    std::size_t pos = 0;
    for (std::size_t found = text_.find(phrase); found != std::string::npos;
         found = text_.find(phrase, pos)) {
        text.append(text_, pos, found - pos);
        at.insert(at.end(), at_.begin() + static_cast<std::ptrdiff_t>(pos),
                  at_.begin() + static_cast<std::ptrdiff_t>(found));
        pos = found + phrase.size();
    }
    text.append(text_, pos);
    at.insert(at.end(), at_.begin() + static_cast<std::ptrdiff_t>(pos), at_.end());
    text_ = std::move(text);
    at_ = std::move(at);
    return *this;
}

bool Cut::strip_prefix(std::string_view prefix) {
    if (!starts_with(prefix)) return false;
    erase(0, prefix.size());
    return true;
}

bool Cut::strip_suffix(std::string_view suffix) {
    if (!ends_with(suffix)) return false;
    erase(text_.size() - suffix.size(), suffix.size());
    return true;
}

Cut& Cut::trim() {
    std::size_t end = text_.size();
    while (end > 0 && text_[end - 1] == ' ') --end;
    erase(end, text_.size() - end);
    std::size_t begin = 0;
    while (begin < text_.size() && text_[begin] == ' ') ++begin;
    erase(0, begin);
    return *this;
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> Cut::runs() const {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
    for (const std::uint32_t index : at_) {
        if (!out.empty() && out.back().second == index) {
            ++out.back().second;
        } else {
            out.emplace_back(index, index + 1);
        }
    }
    return out;
}

std::size_t ArgumentSource::code_point_end(std::size_t offset) const {
    if (offset >= received_.size()) return received_.size();
    text::next_code_point(received_, offset);
    return offset;
}

std::string ArgumentSource::word_piece(std::uint32_t word_begin, std::uint32_t word_end,
                                       std::uint32_t begin, std::uint32_t end,
                                       std::size_t& received_begin,
                                       std::size_t& received_end) const {
    const std::string_view n = normalised_.text;
    const auto& source = normalised_.source;
    const std::string_view n_word = n.substr(word_begin, word_end - word_begin);
    if (may_be_fixed_up(n_word)) {
        const std::size_t word_start = source[word_begin];
        const std::size_t word_stop = code_point_end(source[word_end - 1]);
        if (fold_word(received_.substr(word_start, word_stop - word_start)) != n_word) {
            received_begin = word_start;
            received_end = word_stop;
            return std::string(n.substr(begin, end - begin));
        }
    }
    received_begin = source[begin];
    received_end = code_point_end(source[end - 1]);
    return std::string(received_.substr(received_begin, received_end - received_begin));
}

std::string ArgumentSource::render_run(std::uint32_t begin, std::uint32_t end,
                                       bool leading) const {
    const std::string_view n = normalised_.text;
    std::string out;
    std::optional<std::size_t> previous_end;  // received end of the last piece written
    for (std::uint32_t i = begin; i < end;) {
        std::size_t piece_begin = 0;
        std::size_t piece_end = 0;
        std::string piece;
        if (n[i] == ' ') {
            piece_begin = normalised_.source[i];
            piece_end = code_point_end(piece_begin);
            piece = received_.substr(piece_begin, piece_end - piece_begin);
            ++i;
        } else {
            std::uint32_t word_begin = i;
            while (word_begin > 0 && n[word_begin - 1] != ' ') --word_begin;
            const std::size_t space = n.find(' ', i);
            const auto word_end =
                static_cast<std::uint32_t>(space == std::string_view::npos ? n.size() : space);
            const std::uint32_t piece_stop = std::min(word_end, end);
            piece = word_piece(word_begin, word_end, i, piece_stop, piece_begin, piece_end);
            // The value's first word keeps the dots it begins with: "./report.pdf", ".env".
            if (leading && !previous_end && i == word_begin) {
                std::size_t dots = piece_begin;
                while (dots > 0 && received_[dots - 1] == '.') --dots;
                piece.insert(0, received_.substr(dots, piece_begin - dots));
                piece_begin = dots;
            }
            i = piece_stop;
        }
        // What lies between two kept pieces in the received text comes back with them.
        if (previous_end && piece_begin > *previous_end) {
            out.append(received_.substr(*previous_end, piece_begin - *previous_end));
        }
        out += piece;
        previous_end = std::max(previous_end.value_or(0), piece_end);
    }
    return out;
}

std::string ArgumentSource::joined(const Cut& cut) const {
    std::string out;
    bool leading = true;
    for (const auto& [begin, end] : cut.runs()) {
        out += render_run(begin, end, leading);
        leading = false;
    }
    return out;
}

std::string ArgumentSource::render(const Cut& cut) const {
    return conversation_context::render_placeholders(joined(cut), values_);
}

std::string ArgumentSource::render_typed(const Cut& cut) const {
    return conversation_context::render_placeholders(joined(cut), typed_words_);
}

std::string ArgumentSource::render_whole() const {
    return text::trim(conversation_context::render_placeholders(received_, typed_words_));
}

}  // namespace vh::intelligence
