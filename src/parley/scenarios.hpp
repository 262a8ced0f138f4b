#pragma once
// The scenario program's three checks of the assistant core: reference resolution in the
// conversation context, a Notepad launch through the whole command pipeline, and the
// execution record that launch left. Each prints its own lines and stops at its first failed
// check.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "app_state.hpp"
#include "conversation_context.hpp"
#include "core/guarded.hpp"
#include "database/db.hpp"
#include "platform/platform.hpp"
#include "shell/app_handle.hpp"

namespace vh::parley {

// The web address the fixture remembers as the last URL.
inline constexpr std::string_view kFixtureAddress = "https://example.com/notes";

struct Passed {};
// A failed check: its text goes to standard error, exit code 101.
struct CheckFailed {
    std::string text;
};
// The execution history could not be read: "Error: " and the quoted error on standard error,
// exit code 1.
struct HistoryError {
    std::string text;
};
using Outcome = std::variant<Passed, CheckFailed, HistoryError>;

inline constexpr int kCheckFailedExit = 101;
inline constexpr int kHistoryErrorExit = 1;

// Writes the outcome's line on standard error (none for Passed) and gives its exit code.
int report(const Outcome& outcome);

// Writes the six remembered values: last application, last file, last URL, then the desktop
// snapshot's current file, previous file and selected text.
void write_fixture(conversation_context::ConversationContext& context);

// The failure text of one resolution check, or none when the result holds what the phrase
// should resolve to. A phrase outside the five checks never fails.
std::optional<std::string> resolution_failure(std::string_view phrase, std::string_view result);

// The failure text of the duration check: none for 0 and above; a negative value or NaN fails.
std::optional<std::string> duration_failure(double duration_ms);

// Scenario 1: holds the conversation lock throughout, writes the fixture and resolves the five
// phrases, printing each result before its check. A poisoned lock fails.
Outcome resolve_references(Guarded<conversation_context::ConversationContext>& conversation);

// Scenario 2: "open notepad" through execute_resolved_command (no lock held), then whether
// Notepad runs. Only the Notepad processes this run started are closed afterwards.
Outcome verify_launch(const platform::Platform& platform, app_state::AppState& state,
                      const shell::AppHandle& app);

// Scenario 3: the newest of the last five execution records, printed and its duration checked.
Outcome check_execution_memory(Guarded<database::Database>& db);

}  // namespace vh::parley
