#include "platform/command_words.hpp"

#include <optional>

namespace vh::platform {
namespace {

constexpr std::string_view kShellOutside = "|&;<>(){}`$";
constexpr std::string_view kShellInDoubleQuotes = "`$";

Error refused(char found) {
    const std::string shown =
        (found == '\n' || found == '\r') ? std::string("a line break") : std::string(1, found);
    return err("cannot run shell syntax without PowerShell (found " + shown + ")");
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

Result<std::vector<std::string>> split_command_words(std::string_view text) {
    std::vector<std::string> words;
    std::optional<std::string> word;  // the word being built; set once anything belongs to it
    enum class Quote { None, Single, Double } quote = Quote::None;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' || c == '\r') return refused(c);
        switch (quote) {
            case Quote::None:
                if (is_blank(c)) {
                    if (word) words.push_back(std::move(*word));
                    word.reset();
                } else if (kShellOutside.find(c) != std::string_view::npos) {
                    return refused(c);
                } else {
                    if (!word) word.emplace();
                    if (c == '\'') {
                        quote = Quote::Single;
                    } else if (c == '"') {
                        quote = Quote::Double;
                    } else {
                        word->push_back(c);
                    }
                }
                break;
            case Quote::Single:
            case Quote::Double: {
                const char closing = quote == Quote::Single ? '\'' : '"';
                if (quote == Quote::Double && kShellInDoubleQuotes.find(c) != std::string_view::npos) {
                    return refused(c);
                }
                if (c != closing) {
                    word->push_back(c);
                } else if (i + 1 < text.size() && text[i + 1] == closing) {
                    word->push_back(closing);  // a doubled quote is one quote
                    ++i;
                } else {
                    quote = Quote::None;
                }
                break;
            }
        }
    }
    if (quote != Quote::None) return err(std::string("unterminated quote"));
    if (word) words.push_back(std::move(*word));
    return words;
}

}  // namespace vh::platform
