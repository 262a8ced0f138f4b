#include "resolved_command.hpp"

namespace vh::conversation_context {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// At `pos` a well-formed placeholder naming one of `count` values: its 1-based index and its
// length in bytes; else index 0.
struct PlaceholderAt {
    std::size_t index = 0;
    std::size_t length = 0;
};

PlaceholderAt placeholder_at(std::string_view text, std::size_t pos, std::size_t count) {
    if (text.substr(pos, kPlaceholderOpen.size()) != kPlaceholderOpen) return {};
    std::size_t at = pos + kPlaceholderOpen.size();
    std::size_t index = 0;
    const std::size_t digits_start = at;
    while (at < text.size() && is_digit(text[at])) {
        index = index * 10 + static_cast<std::size_t>(text[at] - '0');
        if (index > count) return {};
        ++at;
    }
    if (at == digits_start || index == 0) return {};
    if (text.substr(at, kPlaceholderClose.size()) != kPlaceholderClose) return {};
    return {index, at + kPlaceholderClose.size() - pos};
}

}  // namespace

std::string placeholder(std::size_t index) {
    std::string out(kPlaceholderOpen);
    out += std::to_string(index);
    out += kPlaceholderClose;
    return out;
}

std::string disarm_placeholder_marks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::string_view rest = text.substr(pos);
        if (rest.starts_with(kPlaceholderOpen) || rest.starts_with(kPlaceholderClose)) {
            out += kReplacement;
            pos += kPlaceholderOpen.size();
        } else {
            out += text[pos++];
        }
    }
    return out;
}

std::string render_placeholders(std::string_view text, const std::vector<std::string>& values) {
    if (values.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const PlaceholderAt found = placeholder_at(text, pos, values.size());
        if (found.index != 0) {
            out += values[found.index - 1];
            pos += found.length;
        } else {
            out += text[pos++];
        }
    }
    return out;
}

std::string ResolvedCommand::rendered() const { return render_placeholders(text, values); }

std::vector<std::string> ResolvedCommand::typed_words() const {
    std::vector<std::string> words = originals;
    if (words.size() > values.size()) words.resize(values.size());
    for (std::size_t i = words.size(); i < values.size(); ++i) words.push_back(placeholder(i + 1));
    return words;
}

std::string ResolvedCommand::typed() const { return render_placeholders(text, typed_words()); }

ResolvedCommand ResolvedCommand::plain(std::string_view text) {
    return ResolvedCommand{disarm_placeholder_marks(text), {}};
}

}  // namespace vh::conversation_context
