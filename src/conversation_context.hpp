#pragma once
// The assistant's short-term memory of the dialogue and the desktop. One instance per run,
// shared behind a lock (AppState::conversation). A new context is empty: no history or
// variables, an empty window title, every optional field unset and a turn count of 0.
//
// Its central operation rewrites references in a command text ("it", "this page", "first
// result", ...) into the remembered values. Each resolved reference becomes a placeholder (see
// resolved_command.hpp), so a remembered value never changes what the command means. Every
// operation runs with the context's lock held by the caller; the "first result" rule reads the
// screen text while that lock is held.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/result.hpp"
#include "environment_awareness/environment_context.hpp"
#include "resolved_command.hpp"
#include "vision/screen_text_provider.hpp"

namespace vh::conversation_context {

inline constexpr std::size_t kMaxHistoryTurns = 50;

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

    // An empty context reading an empty screen.
    ConversationContext() = default;
    // An empty context whose "first result" rule reads this provider; null reads an empty screen.
    explicit ConversationContext(std::shared_ptr<vision::ScreenTextProvider> screen);

    // Appends a turn stamped with the system clock (or the given time), dropping the oldest
    // beyond 50; the turn count keeps rising past 50.
    void add_history(std::string role, std::string text);
    void add_history(std::string role, std::string text, std::uint64_t timestamp);

    std::optional<std::string> get_variable(std::string_view name) const;
    void set_variable(std::string name, std::string value);

    // Each value given overwrites last_action, last_app, last_file, last_url, last_command.
    void update_context(std::optional<std::string> action, std::optional<std::string> app,
                        std::optional<std::string> file, std::optional<std::string> url,
                        std::optional<std::string> command);

    // Copies a desktop snapshot in; a snapshot of the assistant's own window changes nothing.
    void update_environment_context(const environment_awareness::EnvironmentContext& snapshot);

    // The eleven reference rules, in order, each resolved reference becoming a placeholder.
    // Forged placeholder marks in the text are disarmed first. The context is not changed. A
    // field holding the snapshot's "unknown" stand-in counts as unset, so its reference keeps its
    // word; "that" right after remember, note, know or think is a conjunction and stays.
    ResolvedCommand resolve_references(std::string_view text) const;
    // The rules run again on a text that already holds placeholders: those are never searched,
    // and new values are appended after the ones it has.
    ResolvedCommand resolve_references(const ResolvedCommand& command) const;
    // resolve_references(text).rendered().
    std::string resolve_text(std::string_view text) const;

    // Every argument value that is "it" or "that" in any letter case takes last_app, else
    // last_file, else last_url; with none set nothing changes. The typed-text arguments
    // ("content", "prompt", "goal") are left as they are.
    void resolve_args(std::map<std::string, std::string>& arguments) const;

    // Back to the empty state, except that the window title stays.
    void clear();

    // Compares the remembered data; the screen provider is not part of it.
    friend bool operator==(const ConversationContext& a, const ConversationContext& b);

private:
    std::shared_ptr<vision::ScreenTextProvider> screen_;
};

// The JSON forms are objects keyed by field name. Optional texts may be null or missing; a wrong
// shape is refused naming the record ("expected struct ConversationContext, found array").
Result<DialogueTurn> dialogue_turn_from_json(const OrderedJson& value);
Result<ConversationContext> conversation_context_from_json(const OrderedJson& value);

}  // namespace vh::conversation_context
