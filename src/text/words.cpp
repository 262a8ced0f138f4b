#include "text/words.hpp"

#include <algorithm>

#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace vh::text {

std::vector<std::string> words_of(std::string_view text) {
    const std::string lowered = to_lower(utf8_lossy(text));
    std::vector<std::string> words;
    std::string word;
    for (std::size_t pos = 0; pos < lowered.size();) {
        const char32_t cp = next_code_point(lowered, pos);
        if (is_alphanumeric(cp)) {
            append_utf8(word, cp);
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            word.clear();
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

bool contains_words(const std::vector<std::string>& haystack,
                    const std::vector<std::string>& needle) {
    if (needle.empty()) return false;
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) !=
           haystack.end();
}

}  // namespace vh::text
