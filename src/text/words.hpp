#pragma once
// Whole-word matching over names: a name's words are its runs of letters and digits, lower-cased,
// so "Google-Chrome", "google chrome" and "GOOGLE_CHROME" all have the words google, chrome.

#include <string>
#include <string_view>
#include <vector>

namespace vh::text {

// The lower-cased runs of letters and digits of the text (lossy UTF-8 first), in order; every
// other character separates words.
std::vector<std::string> words_of(std::string_view text);

// Whether the needle's words occur in the haystack's words side by side, in order. No words in
// the needle never match.
bool contains_words(const std::vector<std::string>& haystack,
                    const std::vector<std::string>& needle);

}  // namespace vh::text
