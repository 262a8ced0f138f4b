#include "text/same_sentence.hpp"

#include <vector>

#include "text/unicode.hpp"

namespace vh::text {

std::string sentence_key(std::string_view text) {
    std::string key;
    for (const std::string& word : split_white(text)) {
        if (!key.empty()) key += ' ';
        key += to_lower(word);
    }
    while (!key.empty()) {
        const char last = key.back();
        if (last != '.' && last != '?' && last != '!' && last != ',' && last != ':' &&
            last != ';' && last != ' ') {
            break;
        }
        key.pop_back();
    }
    return key;
}

bool same_sentence(std::string_view a, std::string_view b) {
    return sentence_key(a) == sentence_key(b);
}

}  // namespace vh::text
