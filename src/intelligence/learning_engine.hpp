#pragma once
// Learns aliases from plain sentences ("brb = be right back") and the application the user
// launches for each kind of tool, as rows of learned_patterns. Every fallback is silent: a
// poisoned lock or a failed query changes nothing and prints nothing.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "database/db.hpp"

namespace vh::intelligence {

struct AliasDefinition {
    std::string shortcut;
    std::string expansion;

    friend bool operator==(const AliasDefinition&, const AliasDefinition&) = default;
};

// The alias a sentence defines, or none. The separator is " = " when the lower-cased text
// holds one, else " is "; the trimmed text as typed must split at it into exactly two parts.
// The shortcut (trimmed) is 1 to 5 UTF-8 bytes without a space, the expansion (trimmed) not
// empty.
std::optional<AliasDefinition> parse_alias(std::string_view text);

// "browser", "editor" or "terminal" by the first substring of the lower-cased application
// name in a fixed order (chrome, edge, brave, firefox, vscode, code, notepad, terminal, cmd,
// powershell), or none.
std::optional<std::string_view> app_category(std::string_view app_name);

struct LearningEngine {
    database::SharedDatabase db;

    // Stores the alias the text defines and returns the confirmation, or none.
    std::optional<std::string> learn_from_input(std::string_view text) const;
    // Every word that is a learned shortcut (case, full stops, commas, question and
    // exclamation marks and quotes ignored) becomes its expansion, keeping a final ! , . or ?;
    // the words are joined by single spaces. With no alias stored the text comes back as is.
    std::string pre_process_aliases(std::string_view text) const;
    // Records the preferred application of a "launch_app" command's "app_name", unless the
    // category's preference was taught by a correction (Database::corrected_preferred_app) and
    // names another application: then it prints "LearningEngine: Kept preferred application
    // learned from a correction: <category> -> <taught> (launched <name>)" and records nothing.
    void record_command_usage(std::string_view intent,
                              const std::map<std::string, std::string>& arguments) const;
};

}  // namespace vh::intelligence
