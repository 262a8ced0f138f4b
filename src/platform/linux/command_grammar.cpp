#include "platform/linux/command_grammar.hpp"

#include <algorithm>
#include <set>

#include "platform/free_words_mark.hpp"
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

using Words = std::vector<std::string>;

// Whether `words` from `at` on starts with `phrase`'s words.
bool starts_with_at(const Words& words, std::size_t at, const Words& phrase) {
    return phrase.size() <= words.size() - at &&
           std::equal(phrase.begin(), phrase.end(), words.begin() + static_cast<long>(at));
}

// Whether the words are one whole command or several joined by "and".
bool is_chain(const Words& words, std::span<const std::string> commands) {
    std::vector<Words> split;
    for (const std::string& command : commands) split.push_back(text::split_white(command));
    // reachable[i]: a chain of commands ends right before word i.
    std::vector<bool> reachable(words.size() + 1, false);
    for (std::size_t at = 0; at < words.size(); ++at) {
        const bool start = at == 0 || (reachable[at] && words[at] == "and");
        if (!start) continue;
        const std::size_t from = at == 0 ? 0 : at + 1;
        for (const Words& command : split) {
            if (!command.empty() && starts_with_at(words, from, command)) {
                reachable[from + command.size()] = true;
            }
        }
    }
    return !words.empty() && reachable[words.size()];
}

void add_alternatives(std::string& grammar, std::string_view rule,
                      std::span<const std::string> alternatives) {
    grammar += "<" + std::string(rule) + "> = ";
    for (std::size_t i = 0; i < alternatives.size(); ++i) {
        if (i > 0) grammar += "\n  | ";
        grammar += alternatives[i];
    }
    grammar += ";\n";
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

GrammarPhrases grammar_phrases(std::span<const std::string> phrases,
                               const std::function<bool(std::string_view)>& known_word) {
    GrammarPhrases kept;
    for (const std::string& phrase : phrases) {
        const std::string trimmed = text::trim(phrase);
        const bool opening = trimmed.ends_with(kFreeWordsMark);
        std::string form = spoken_form(trimmed);
        std::vector<std::string>& list = opening ? kept.openings : kept.commands;
        if (form.empty() || std::find(list.begin(), list.end(), form) != list.end()) continue;
        const Words words = text::split_white(form);
        if (std::all_of(words.begin(), words.end(),
                        [&](const std::string& word) { return known_word(word); })) {
            list.push_back(std::move(form));
        }
    }
    return kept;
}

std::string jsgf_grammar(const GrammarPhrases& phrases) {
    const bool commands = !phrases.commands.empty();
    const bool openings = !phrases.openings.empty();
    if (!commands && !openings) return {};
    std::string grammar = "#JSGF V1.0;\ngrammar commands;\npublic <utterance> = ";
    if (commands) grammar += "<command> ( and <command> )*";
    if (commands && openings) grammar += " | ";
    if (openings) grammar += "<opening> <free>+";
    grammar += ";\n";
    if (commands) add_alternatives(grammar, "command", phrases.commands);
    if (openings) {
        add_alternatives(grammar, "opening", phrases.openings);
        // Every word of the grammar once, in first-seen order: what the free words are matched
        // against before the general model hears them.
        std::vector<std::string> words;
        std::set<std::string, std::less<>> seen;
        for (const auto* list : {&phrases.commands, &phrases.openings}) {
            for (const std::string& phrase : *list) {
                for (std::string& word : text::split_white(phrase)) {
                    if (seen.insert(word).second) words.push_back(std::move(word));
                }
            }
        }
        add_alternatives(grammar, "free", words);
    }
    return grammar;
}

std::optional<MatchedOpening> matched_opening(const GrammarPhrases& phrases,
                                              std::string_view hypothesis) {
    const Words words = text::split_white(hypothesis);
    if (is_chain(words, phrases.commands)) return std::nullopt;
    std::optional<MatchedOpening> longest;
    for (const std::string& opening : phrases.openings) {
        // An opening is a spoken form, so its words already stand one space apart.
        const Words start = text::split_white(opening);
        if (start.size() < words.size() && starts_with_at(words, 0, start) &&
            start.size() > (longest ? longest->length : 0)) {
            longest = MatchedOpening{opening, start.size()};
        }
    }
    return longest;
}

}  // namespace vh::platform
