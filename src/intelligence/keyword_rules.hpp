#pragma once
// The keyword fall-back: a fixed chain of prefix, suffix and substring rules tried on the
// normalised text when the registry and fuzzy passes found no good match. The first rule that
// fires decides. It reads nothing but the text.

#include <optional>
#include <string_view>

namespace vh::intelligence {

struct KeywordMatch {
    int rule = 0;               // 1-based position in the chain
    std::string_view intent;
    std::string_view action;    // becomes the engine's action override
    double score = 0.0;

    friend bool operator==(const KeywordMatch&, const KeywordMatch&) = default;
};

// The first rule that fires on the normalised text n, or nothing. The volume, lock and sleep
// rules test whole words ("unlock" holds no "lock"); the others test plain substrings.
std::optional<KeywordMatch> match_keyword_rule(std::string_view n);

}  // namespace vh::intelligence
