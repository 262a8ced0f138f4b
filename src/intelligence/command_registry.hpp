#pragma once
// The offline vocabulary of the intent engine: the built-in command definitions (intent name,
// canonical phrase, synonyms) and the words that name applications. Plug-ins describe their
// commands with the same CommandDefinition record; their definitions are handed to each match
// rather than stored here.

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "action_bus/action_types.hpp"

namespace vh::intelligence {

struct CommandDefinition {
    std::string intent;                 // for example "launch_app"
    std::string phrase;                 // the canonical phrase
    std::vector<std::string> synonyms;  // further phrases, in order

    friend bool operator==(const CommandDefinition&, const CommandDefinition&) = default;
};

// Words and their kinds ("app"), in insertion order, so a walk over them is the same on every
// run.
class Vocabulary {
public:
    using Entry = std::pair<std::string, std::string>;  // word, kind

    Vocabulary() = default;
    Vocabulary(std::initializer_list<Entry> entries);

    // The kind of the word, or nothing.
    const std::string* find(std::string_view word) const;
    // Replaces the kind of an equal word in place, else appends the word.
    void insert_or_assign(std::string word, std::string kind);

    const std::vector<Entry>& entries() const noexcept { return entries_; }
    std::size_t size() const noexcept { return entries_.size(); }
    bool empty() const noexcept { return entries_.empty(); }

private:
    std::vector<Entry> entries_;
};

class CommandRegistry {
public:
    // The 19 built-in definitions and the 13 application words. Relative paths named as
    // values ("open ./report.pdf") are resolved against `home_folder`; empty keeps them as typed.
    explicit CommandRegistry(std::string home_folder = {});

    const std::vector<CommandDefinition>& commands() const noexcept { return commands_; }
    const Vocabulary& vocabulary() const noexcept { return vocabulary_; }

    // Stores the word lower-cased with the kind unchanged, replacing the kind an equal word had.
    void add_user_vocabulary(std::string_view word, std::string_view kind);

    // Understands one command text (see intent_engine.hpp). `text` may hold the placeholders of
    // resolved references; `values` are their values, which reach the request only as argument
    // values of command slots; `typed_words` are the words each placeholder replaced, which the
    // text passed on as typed (a memory, a prompt, a goal) gets back. The plug-in definitions are
    // matched as if they followed the built-in list.
    std::optional<action_bus::ActionRequest> parse_intent(
        std::string_view text, std::span<const CommandDefinition> plugin_defs,
        const std::vector<std::string>& values = {},
        const std::vector<std::string>& typed_words = {}) const;

private:
    std::vector<CommandDefinition> commands_;
    Vocabulary vocabulary_;
    std::string home_folder_;
};

// The intent engine is the registry together with its matching operation.
using IntentEngine = CommandRegistry;

}  // namespace vh::intelligence
