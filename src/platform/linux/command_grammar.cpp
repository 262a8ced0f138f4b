#include "platform/linux/command_grammar.hpp"

#include <algorithm>

#include "text/unicode.hpp"

namespace vh::platform {
namespace {

bool is_word_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '\'';
}

// The word with what the recognizer cannot say dropped, and no apostrophe at either end.
std::string clean_word(std::string_view word) {
    std::string kept;
    for (const char c : word) {
        if (is_word_char(c)) kept += c;
    }
    const auto first = kept.find_first_not_of('\'');
    if (first == std::string::npos) return {};
    return kept.substr(first, kept.find_last_not_of('\'') - first + 1);
}

}  // namespace

std::string spoken_form(std::string_view phrase) {
    std::string form;
    for (const std::string& word : text::split_white(text::to_lower(phrase))) {
        const std::string clean = clean_word(word);
        if (clean.empty()) continue;
        if (!form.empty()) form += ' ';
        form += clean;
    }
    return form;
}

std::vector<std::string> grammar_phrases(std::span<const std::string> phrases,
                                         const std::function<bool(std::string_view)>& known_word) {
    std::vector<std::string> kept;
    for (const std::string& phrase : phrases) {
        std::string form = spoken_form(phrase);
        if (form.empty() || std::find(kept.begin(), kept.end(), form) != kept.end()) continue;
        const std::vector<std::string> words = text::split_white(form);
        if (std::all_of(words.begin(), words.end(),
                        [&](const std::string& word) { return known_word(word); })) {
            kept.push_back(std::move(form));
        }
    }
    return kept;
}

std::string jsgf_grammar(std::span<const std::string> spoken_phrases) {
    if (spoken_phrases.empty()) return {};
    std::string grammar = "#JSGF V1.0;\ngrammar commands;\n";
    grammar += "public <utterance> = <command> ( and <command> )*;\n";
    grammar += "<command> = ";
    for (std::size_t i = 0; i < spoken_phrases.size(); ++i) {
        if (i > 0) grammar += "\n  | ";
        grammar += spoken_phrases[i];
    }
    grammar += ";\n";
    return grammar;
}

}  // namespace vh::platform
