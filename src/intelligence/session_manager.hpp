#pragma once
// Work-session checkpoints: saving one, reading the newest, and reopening what it names. The
// store calls expect the caller to hold the store's lock; restoring never touches the store.
// Restoring reaches the desktop only through the openers it is handed, so this module stays
// below the desktop actions (action_bus::make_session_openers binds the program's own).

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "database/db.hpp"

namespace vh::intelligence::session_manager {

struct SessionOpeners {
    // Opens a folder or file in the code editor; fails when no editor can be started.
    std::function<Result<void>(std::string_view path)> start_editor;
    // Opens a folder or file with the user's usual program for it (a file manager for a folder).
    std::function<Result<void>(std::string_view path)> open_path;
    // Opens a web page or site name in the browser.
    std::function<Result<void>(std::string_view site)> open_site;
};

// Adds one row; the lists are stored as compact JSON arrays ("[]" when empty). A store error
// is returned as its text.
Result<void> save_session(database::Database& db, std::string_view session_name,
                          std::string_view project_name, std::string_view project_path,
                          const std::vector<std::string>& open_apps,
                          const std::vector<std::string>& open_files,
                          const std::vector<std::string>& browser_tabs);

// The newest session (highest id); none when nothing was saved.
Result<std::optional<database::WorkspaceSession>> get_last_session(database::Database& db);

// A stored list read back: none unless the text is a JSON array of strings.
std::optional<std::vector<std::string>> read_list(std::string_view json_text);

// Reopens the session and says what it asked to open, in order:
// - a project path: the editor on it ("Opened VS Code for project: <name>"), or, when the
//   editor cannot be started, the path with its usual program ("Opened project folder: <path>");
// - each browser tab that is not blank and begins with http:// or https:// or holds a full
//   stop, untrimmed ("Opened browser tab: <tab>"); other tabs are passed over;
// - each listed file that is not blank, in the editor or else with its usual program ("Opened
//   file: <file>").
// "Restored session: " and the lines joined by ", ", or "Nothing to restore from the last
// session." when there was none. A list that does not read is passed over; the outcome of each
// opener but the project's editor is not looked at; open_apps is never acted on.
std::string restore_session(const SessionOpeners& openers,
                            const database::WorkspaceSession& session);

}  // namespace vh::intelligence::session_manager
