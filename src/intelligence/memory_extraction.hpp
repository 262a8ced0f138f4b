#pragma once
// The rule-based memory extractor: reads a lasting fact about the user (name, preference,
// liking, relation, plain reminder) from the user's own words alone. It is the memory engine's
// answer when no language model is configured or the model's answer cannot be used.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vh::intelligence {

// One memory to store: a standalone statement, its tags and its importance.
struct ExtractedMemory {
    std::string content;
    std::vector<std::string> tags;
    double importance = 0.5;

    friend bool operator==(const ExtractedMemory&, const ExtractedMemory&) = default;
};

namespace memory_engine {

// At most one memory from the text. The text is trimmed, loses its trailing "?" and then its
// trailing "." characters, is lower-cased (full Unicode mapping) and loses one leading
// "remember that ", "remember: " or "remember "; the first matching rule then gives the
// memory: "my name is X", "i prefer X", "i like X", "X is my R" / "my R is X" for the eleven
// relation words (manager first, father last), and a plain "remember ..." reminder.
std::optional<ExtractedMemory> extract_memory_locally(std::string_view text);

// Words split at runs of white space, each with its first character upper-cased (full
// mapping, so "ß" gives "SS") and the rest kept, joined by one blank.
std::string title_case(std::string_view text);

}  // namespace memory_engine
}  // namespace vh::intelligence
