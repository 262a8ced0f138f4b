#include "agents/downloads_request.hpp"

#include <algorithm>
#include <array>

#include "text/words.hpp"

namespace vh::agents {
namespace {

using Words = std::vector<std::string>;

constexpr std::array<std::string_view, 13> kSortingVerbs = {
    "organize", "organise", "organizing", "organising", "sort",      "sorting",  "tidy",
    "tidying",  "clean",    "cleaning",   "declutter",  "arrange",   "arranging"};
constexpr std::array<std::string_view, 7> kQuestionOpenings = {"how",   "what", "why", "when",
                                                               "where", "who",  "which"};

bool has_word(const Words& words, std::string_view word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

template <std::size_t N>
bool has_any(const Words& words, const std::array<std::string_view, N>& wanted) {
    return std::any_of(wanted.begin(), wanted.end(),
                       [&words](std::string_view word) { return has_word(words, word); });
}

bool names_downloads_folder(const Words& words) {
    return has_word(words, "downloads") || text::contains_words(words, {"download", "folder"}) ||
           text::contains_words(words, {"download", "directory"});
}

bool opens_a_question(const Words& words) {
    return !words.empty() && std::find(kQuestionOpenings.begin(), kQuestionOpenings.end(),
                                       words.front()) != kQuestionOpenings.end();
}

// "don't" is the words "don" and "t"; "dont" is typed too.
bool refuses(const Words& words) {
    return has_word(words, "never") || has_word(words, "dont") ||
           text::contains_words(words, {"don", "t"}) || text::contains_words(words, {"do", "not"});
}

}  // namespace

bool asks_to_sort_downloads(const Words& words) {
    return !opens_a_question(words) && !refuses(words) && names_downloads_folder(words) &&
           has_any(words, kSortingVerbs);
}

bool asks_to_sort_downloads(std::string_view text) {
    return asks_to_sort_downloads(text::words_of(text));
}

}  // namespace vh::agents
