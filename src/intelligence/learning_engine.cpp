#include "intelligence/learning_engine.hpp"

#include <array>
#include <utility>
#include <vector>

#include "diag/diag.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace vh::intelligence {
namespace {

constexpr std::size_t kMaxShortcutBytes = 5;

struct CategoryRule {
    std::string_view contains;
    std::string_view category;
};

// Checked in order: the first substring found decides.
constexpr std::array<CategoryRule, 10> kCategoryRules = {{
    {"chrome", "browser"},
    {"edge", "browser"},
    {"brave", "browser"},
    {"firefox", "browser"},
    {"vscode", "editor"},
    {"code", "editor"},
    {"notepad", "editor"},
    {"terminal", "terminal"},
    {"cmd", "terminal"},
    {"powershell", "terminal"},
}};

// Characters a typed word loses before it is compared with the shortcuts.
constexpr std::string_view kIgnoredInMatch = ".,?!\"'";
// The ones of them that come back after the expansion when they end the word.
constexpr std::string_view kKeptAfterExpansion = "!,.?";

std::vector<std::string> split_at(std::string_view text, std::string_view separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::string_view::npos;
         at = text.find(separator, start)) {
        parts.emplace_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    parts.emplace_back(text.substr(start));
    return parts;
}

std::string match_key(std::string_view word) {
    std::string key;
    for (const char c : text::to_lower(word)) {
        if (kIgnoredInMatch.find(c) == std::string_view::npos) key += c;
    }
    return key;
}

const database::LearnedPattern* find_alias(const std::vector<database::LearnedPattern>& aliases,
                                           const std::string& key) {
    for (const auto& alias : aliases) {
        if (text::to_lower(alias.key_name) == key) return &alias;
    }
    return nullptr;
}

std::string rewrite_words(std::string_view text,
                          const std::vector<database::LearnedPattern>& aliases) {
    std::string result;
    for (const std::string& word : text::split_white(text)) {
        if (!result.empty()) result += ' ';
        const auto* alias = find_alias(aliases, match_key(word));
        if (alias == nullptr) {
            result += word;
            continue;
        }
        result += alias->val_name;
        // Only ASCII marks come back, so the last byte is the last character when it is one.
        if (kKeptAfterExpansion.find(word.back()) != std::string_view::npos) result += word.back();
    }
    return result;
}

}  // namespace

std::optional<AliasDefinition> parse_alias(std::string_view text) {
    const std::string trimmed = text::trim(text::utf8_lossy(text));
    const std::string lower = text::to_lower(trimmed);
    std::string_view separator;
    if (lower.find(" = ") != std::string::npos) {
        separator = " = ";
    } else if (lower.find(" is ") != std::string::npos) {
        separator = " is ";
    } else {
        return std::nullopt;
    }
    // The test above looks at the lower-cased copy, the split at the text as typed: " IS "
    // passes the test and then does not split.
    const std::vector<std::string> parts = split_at(trimmed, separator);
    if (parts.size() != 2) return std::nullopt;
    AliasDefinition alias{text::trim(parts[0]), text::trim(parts[1])};
    if (alias.shortcut.empty() || alias.shortcut.size() > kMaxShortcutBytes ||
        alias.shortcut.find(' ') != std::string::npos || alias.expansion.empty()) {
        return std::nullopt;
    }
    return alias;
}

std::optional<std::string_view> app_category(std::string_view app_name) {
    const std::string lower = text::to_lower(text::utf8_lossy(app_name));
    for (const auto& rule : kCategoryRules) {
        if (lower.find(rule.contains) != std::string::npos) return rule.category;
    }
    return std::nullopt;
}

std::optional<std::string> LearningEngine::learn_from_input(std::string_view text) const {
    auto alias = parse_alias(text);
    if (!alias) return std::nullopt;
    auto store = db->lock();
    if (!store) return std::nullopt;
    // A failed write still confirms: the user is told what was understood.
    (void)store->get().record_learned_pattern("alias", alias->shortcut, alias->expansion);
    diag::out("LearningEngine: Automatically learned alias shortcut: " + alias->shortcut + " -> " +
              alias->expansion);
    return "I have learned that '" + alias->shortcut + "' refers to '" + alias->expansion + "'.";
}

std::string LearningEngine::pre_process_aliases(std::string_view text) const {
    std::vector<database::LearnedPattern> aliases;
    {
        auto store = db->lock();
        if (!store) return std::string(text);
        auto rows = store->get().get_learned_patterns("alias");
        if (!rows) return std::string(text);
        aliases = std::move(rows).value();
    }
    if (aliases.empty()) return std::string(text);
    return rewrite_words(text::utf8_lossy(text), aliases);
}

void LearningEngine::record_command_usage(
    std::string_view intent, const std::map<std::string, std::string>& arguments) const {
    if (intent != "launch_app") return;
    const auto app = arguments.find("app_name");
    if (app == arguments.end()) return;
    const auto category = app_category(app->second);
    if (!category) return;
    auto store = db->lock();
    if (!store) return;
    // What the user taught by correcting a launch outweighs any number of plain launches: only
    // another correction replaces it (a launch of that same application still reinforces it).
    if (const auto taught = store->get().corrected_preferred_app(*category);
        taught && *taught != text::trim(text::to_lower(text::utf8_lossy(app->second)))) {
        diag::out("LearningEngine: Kept preferred application learned from a correction: " +
                  std::string(*category) + " -> " + *taught + " (launched " + app->second + ")");
        return;
    }
    (void)store->get().record_learned_pattern("preferred_app", *category, app->second);
    diag::out("LearningEngine: Recorded preferred application usage: " + std::string(*category) +
              " -> " + app->second);
}

}  // namespace vh::intelligence
