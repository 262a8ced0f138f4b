#pragma once
// The assistant's short-term memory of the dialogue and the desktop. One instance per run,
// shared behind a lock (AppState::conversation). A new context is empty: no history or
// variables, an empty window title, every optional field unset and a turn count of 0.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vh::conversation_context {

struct DialogueTurn {
    std::string role;  // "User" or "Vorn"
    std::string text;
    std::uint64_t timestamp = 0;  // whole seconds since the epoch; 0 before it

    friend bool operator==(const DialogueTurn&, const DialogueTurn&) = default;
};

struct ConversationContext {
    std::vector<DialogueTurn> history;  // oldest first, at most 50
    std::map<std::string, std::string> variables;
    std::string window_title;
    std::optional<std::string> last_action;
    std::optional<std::string> last_app;
    std::optional<std::string> last_file;
    std::optional<std::string> last_url;
    std::optional<std::string> last_command;
    std::optional<std::string> current_url;
    std::optional<std::string> active_folder;
    std::optional<std::string> active_file;
    std::optional<std::string> selected_text;
    std::optional<std::string> clipboard_text;
    std::optional<std::string> previous_file;
    std::int32_t turn_count = 0;  // add_history calls since start or the last clear

    friend bool operator==(const ConversationContext&, const ConversationContext&) = default;
};

}  // namespace vh::conversation_context
