#include "control/control_phrases.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "text/unicode.hpp"

namespace vh::control {
namespace {

constexpr std::string_view kDropped = ".,!?;:\"`";

constexpr std::array<std::string_view, 12> kQuestionWords = {
    "what", "how", "why", "when", "where", "who", "is", "are", "can", "could", "do", "does"};

std::string joined(const std::vector<std::string>& words, std::size_t first, std::size_t end) {
    std::string form;
    for (std::size_t i = first; i < end; ++i) {
        if (!form.empty()) form += ' ';
        form += words[i];
    }
    return form;
}

}  // namespace

std::string control_form(std::string_view text) {
    std::string kept;
    for (const char c : text::to_lower(text)) {
        kept += kDropped.find(c) == std::string_view::npos ? c : ' ';
    }
    const std::vector<std::string> words = text::split_white(kept);
    std::size_t first = 0;
    std::size_t end = words.size();
    while (end > first + 1 && (words[end - 1] == "now" || words[end - 1] == "please")) --end;
    while (end > first + 1 && words[first] == "please") ++first;
    return joined(words, first, end);
}

bool is_question(std::string_view text) {
    const std::string trimmed = text::trim(text);
    if (trimmed.ends_with('?')) return true;
    const std::vector<std::string> words = text::split_white(control_form(trimmed));
    return !words.empty() &&
           std::find(kQuestionWords.begin(), kQuestionWords.end(), words.front()) !=
               kQuestionWords.end();
}

}  // namespace vh::control
