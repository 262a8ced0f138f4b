#pragma once
// A command text whose references to outside text (the selection, the page, the screen, the
// last application) are kept apart from the words the user typed or said. Each resolved
// reference stands in the text as a placeholder: U+E000, the value's 1-based index in ASCII
// digits, U+E001. A placeholder holds no letter, is unchanged by lower-casing and
// normalisation, and matches no command phrase, so outside text never steers what a command
// means; it only comes back as an argument value when the text is rendered. Each placeholder
// also remembers the words it replaced, so the text as typed can be had back for everything that
// is not a command's argument (the language model, the memory store, an agent goal, a plan).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vh::conversation_context {

inline constexpr std::string_view kPlaceholderOpen = "\xEE\x80\x80";   // U+E000
inline constexpr std::string_view kPlaceholderClose = "\xEE\x80\x81";  // U+E001

// The placeholder of the value with the given 1-based index.
std::string placeholder(std::size_t index);

// Every U+E000 and U+E001 replaced by U+FFFD, so received text cannot forge a placeholder.
std::string disarm_placeholder_marks(std::string_view text);

// Each well-formed placeholder whose index names one of the values replaced by that value;
// anything else (including a placeholder cut in two) is kept as it is.
std::string render_placeholders(std::string_view text, const std::vector<std::string>& values);

struct ResolvedCommand {
    std::string text;                 // with placeholders
    std::vector<std::string> values;  // the resolved values, placeholder i naming values[i - 1]
    // The words placeholder i replaced, as typed. A placeholder without one (a command built by
    // hand) stays a placeholder in the typed text: outside text never passes for typed words.
    std::vector<std::string> originals{};

    // The text with every placeholder replaced by its value.
    std::string rendered() const;
    // The text with every placeholder replaced by the words it replaced: the text as typed.
    std::string typed() const;
    // The words of each placeholder, padded with the placeholder itself where none was recorded.
    std::vector<std::string> typed_words() const;

    // A text with no resolved reference; forged placeholder marks are disarmed.
    static ResolvedCommand plain(std::string_view text);

    friend bool operator==(const ResolvedCommand&, const ResolvedCommand&) = default;
};

}  // namespace vh::conversation_context
