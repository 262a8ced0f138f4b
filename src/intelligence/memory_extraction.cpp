#include "intelligence/memory_extraction.hpp"

#include <array>
#include <utility>

#include "text/unicode.hpp"

namespace vh::intelligence::memory_engine {
namespace {

// "remember:" with nothing after it leaves an empty body (no memory), rather than the memory
// "Remember:".
constexpr std::array<std::string_view, 4> kRememberPrefixes = {"remember that ", "remember: ",
                                                               "remember ", "remember:"};

// Tried in this order; substrings match, so "brother-in-law" counts as "brother".
constexpr std::array<std::string_view, 11> kRelationWords = {
    "manager", "colleague", "coworker", "boss",   "friend", "wife",
    "husband", "brother",   "sister",   "mother", "father"};

std::string strip_trailing(std::string text, char c) {
    while (!text.empty() && text.back() == c) text.pop_back();
    return text;
}

// The text with every occurrence of `phrase` removed (scanning left to right).
std::string remove_all(std::string_view text, std::string_view phrase) {
    std::string out;
    std::size_t pos = 0;
    for (std::size_t hit = text.find(phrase); hit != std::string_view::npos;
         hit = text.find(phrase, pos)) {
        out.append(text.substr(pos, hit - pos));
        pos = hit + phrase.size();
    }
    out.append(text.substr(pos));
    return out;
}

ExtractedMemory relation_memory(std::string_view person, std::string_view relation) {
    return {title_case(person) + " is User's " + std::string(relation),
            {"fact", "relationship"},
            0.8};
}

std::optional<ExtractedMemory> relation_of(const std::string& body) {
    for (std::string_view relation : kRelationWords) {
        const std::string first_form = " is my " + std::string(relation);
        if (const auto at = body.find(first_form); at != std::string::npos) {
            return relation_memory(text::trim(std::string_view(body).substr(0, at)), relation);
        }
        const std::string second_form = "my " + std::string(relation) + " is ";
        if (body.starts_with(second_form)) {
            return relation_memory(text::trim(remove_all(body, second_form)), relation);
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<ExtractedMemory> extract_memory_locally(std::string_view text) {
    // The question marks go first, so "ok?." loses only its dot.
    const std::string cleaned = strip_trailing(strip_trailing(text::trim(text), '?'), '.');
    const std::string lowered = text::to_lower(cleaned);

    std::string_view rest = lowered;
    for (std::string_view prefix : kRememberPrefixes) {
        if (rest.starts_with(prefix)) {
            rest.remove_prefix(prefix.size());
            break;
        }
    }
    const std::string body = text::trim(rest);
    // "remember that" alone holds nothing to remember: "that" is the conjunction.
    if (body.empty() || (body == "that" && lowered.starts_with("remember"))) return std::nullopt;

    if (body.starts_with("my name is ")) {
        return ExtractedMemory{"User name is " + title_case(remove_all(body, "my name is ")),
                               {"fact"},
                               0.9};
    }
    if (body.starts_with("i prefer ")) {
        return ExtractedMemory{"User prefers " + remove_all(body, "i prefer "), {"preference"},
                               0.6};
    }
    if (body.starts_with("i like ")) {
        return ExtractedMemory{"User likes " + remove_all(body, "i like "), {"preference"}, 0.6};
    }
    if (auto relation = relation_of(body)) return relation;
    if (lowered.starts_with("remember ") || lowered.starts_with("remember:")) {
        return ExtractedMemory{text::upper_first(body), {"fact"}, 0.5};
    }
    return std::nullopt;
}

std::string title_case(std::string_view text) {
    std::string out;
    for (const std::string& word : text::split_white(text)) {
        if (!out.empty()) out += ' ';
        out += text::upper_first(word);
    }
    return out;
}

}  // namespace vh::intelligence::memory_engine
