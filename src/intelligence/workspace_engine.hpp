#pragma once
// Work sessions: remembering what the user works on (a checkpoint whenever the project, file
// or page changes) and bringing the newest checkpoint back for "continue work".

#include <string>

#include "core/result.hpp"
#include "database/db.hpp"
#include "environment_awareness/environment_context.hpp"
#include "intelligence/session_manager.hpp"

namespace vh::intelligence::workspace_engine {

inline constexpr const char* kNoSessionText = "No previous work session found to continue.";

class WorkspaceEngine {
public:
    WorkspaceEngine(database::SharedDatabase db, session_manager::SessionOpeners openers);

    // Saves a checkpoint of the snapshot's project when it changed. The project path is the
    // active folder, else the active file's folder; the project comes from detect_project (no
    // project, or an empty path, saves nothing). Nothing changed when the newest checkpoint has
    // the same project path, lists the active file (or there is none) and lists the browser
    // address (or there is none); a stored list that does not read counts as a change. A
    // checkpoint is "Auto Session - <project>" with the foreground process, the active file
    // and the address as one-element lists, and the console line "WorkspaceEngine: Saved
    // session checkpoint for '<project>'". The store is locked from the lookup to the save; a
    // poisoned lock or a failed save does nothing more.
    void track_current_state(const environment_awareness::EnvironmentContext& snapshot);

    // Reopens the newest checkpoint with the openers and answers restore_session's sentence.
    // The store is locked for the lookup only, so nothing waits on it while programs start.
    // Errors: "Failed to lock database", a store error's text, or kNoSessionText.
    Result<std::string> continue_work() const;

private:
    database::SharedDatabase db_;
    session_manager::SessionOpeners openers_;
};

}  // namespace vh::intelligence::workspace_engine
