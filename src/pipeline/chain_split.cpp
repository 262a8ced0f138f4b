#include "pipeline/chain_split.hpp"

#include <array>
#include <initializer_list>

#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace vh::pipeline {
namespace {

constexpr std::array<std::string_view, 4> kSeparators = {" and then ", " then ", " and also ",
                                                         " after that "};
constexpr std::string_view kConjunction = " and ";
constexpr std::array<std::string_view, 14> kChainVerbs = {
    "open", "close", "search", "go to", "go",  "play",     "pause",
    "lock", "mute",  "volume", "launch", "find", "remember", "show"};

bool is_chain_verb(std::string_view word) {
    for (std::string_view verb : kChainVerbs) {
        if (word == verb) return true;
    }
    return false;
}

// The text after its leading white space.
std::string_view trim_start(std::string_view piece) {
    for (std::size_t pos = 0; pos < piece.size();) {
        const std::size_t start = pos;
        if (!text::is_white_space(text::next_code_point(piece, pos))) return piece.substr(start);
    }
    return {};
}

bool starts_with_white_space(std::string_view piece) {
    std::size_t pos = 0;
    return !piece.empty() && text::is_white_space(text::next_code_point(piece, pos));
}

// The piece, lower-cased and left-trimmed, is a chain verb or begins with one and white space.
bool begins_with_chain_verb(std::string_view piece) {
    const std::string lowered = text::to_lower(piece);
    const std::string_view rest = trim_start(lowered);
    for (std::string_view verb : kChainVerbs) {
        if (rest == verb) return true;
        if (rest.starts_with(verb) && starts_with_white_space(rest.substr(verb.size()))) {
            return true;
        }
    }
    return false;
}

bool is_plugin_phrase(const std::string& lowered,
                      std::span<const intelligence::CommandDefinition> plugin_defs) {
    for (const auto& definition : plugin_defs) {
        if (text::to_lower(definition.phrase) == lowered) return true;
        for (const auto& synonym : definition.synonyms) {
            if (text::to_lower(synonym) == lowered) return true;
        }
    }
    return false;
}

// Trims each part, drops the empty ones, and falls back to the whole text trimmed.
std::vector<std::string> finish(std::string_view whole, std::initializer_list<std::string> parts) {
    std::vector<std::string> kept;
    for (const std::string& part : parts) {
        std::string trimmed = text::trim(part);
        if (!trimmed.empty()) kept.push_back(std::move(trimmed));
    }
    if (kept.empty()) kept.push_back(text::trim(whole));
    return kept;
}

// The text without a dangling " and then" at its end (nothing follows it but white space).
std::string_view without_dangling_and_then(std::string_view text) {
    constexpr std::string_view kDangling = " and then";
    std::string_view trimmed = text;
    while (!trimmed.empty() && starts_with_white_space(trimmed.substr(trimmed.size() - 1))) {
        trimmed.remove_suffix(1);
    }
    if (trimmed.size() < kDangling.size()) return text;
    const std::string_view tail = trimmed.substr(trimmed.size() - kDangling.size());
    if (text::to_lower(tail) != kDangling) return text;
    const std::string_view rest = trimmed.substr(0, trimmed.size() - kDangling.size());
    return text::trim(rest).empty() ? text : rest;
}

}  // namespace

std::vector<std::string> split_chained_commands(
    std::string_view received, const intelligence::Vocabulary& vocabulary,
    std::span<const intelligence::CommandDefinition> plugin_defs) {
    const std::string_view text = without_dangling_and_then(received);
    const std::string lowered = text::to_lower(text);
    std::string_view whole = text;
    std::string single;
    for (std::string_view separator : kSeparators) {
        if (lowered.find(separator) == std::string::npos) continue;
        if (const auto at = text.find(separator); at != std::string_view::npos) {
            return finish(text, {std::string(text.substr(0, at)),
                                 std::string(text.substr(at + separator.size()))});
        }
        // Found only in lower case: the text stays whole (trimmed) and may still hold " and ".
        single = text::trim(text);
        whole = single;
        break;
    }

    const auto at = lowered.find(kConjunction) == std::string::npos
                        ? std::string_view::npos
                        : text.find(kConjunction);
    if (at == std::string_view::npos) return {text::trim(whole)};
    const std::string_view first = text.substr(0, at);
    const std::string_view second = text.substr(at + kConjunction.size());

    if (begins_with_chain_verb(first) && begins_with_chain_verb(second)) {
        return finish(text, {std::string(first), std::string(second)});
    }
    if (begins_with_chain_verb(second)) return {text::trim(whole)};

    const std::vector<std::string> words = text::split_white(first);
    const std::string verb = words.empty() ? std::string() : text::to_lower(words.front());
    if (!is_chain_verb(verb)) return {text::trim(whole)};
    const std::string object = text::to_lower(text::trim(second));
    if (vocabulary.find(object) != nullptr) {
        return finish(text, {std::string(first), verb + " " + std::string(second)});
    }
    if (is_plugin_phrase(object, plugin_defs)) {
        return finish(text, {std::string(first), std::string(second)});
    }
    return {text::trim(whole)};
}

}  // namespace vh::pipeline
