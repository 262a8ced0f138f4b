#pragma once
// Work sessions: bringing back what the user was working on. For now it only finds the newest
// saved session; reopening its editor, folders, pages and files comes with the session restore.

#include <string>

#include "core/result.hpp"
#include "database/db.hpp"

namespace vh::intelligence::workspace_engine {

inline constexpr const char* kNoSessionText = "No previous work session found to continue.";
inline constexpr const char* kRestoreUnavailableText =
    "Restoring a saved work session is not available yet.";

class WorkspaceEngine {
public:
    explicit WorkspaceEngine(database::SharedDatabase db);

    // Holds the store's lock for the whole call. A poisoned lock: "Failed to lock database"; a
    // store error: its text; no saved session: kNoSessionText; a saved one:
    // kRestoreUnavailableText until sessions can be restored.
    Result<std::string> continue_work() const;

private:
    database::SharedDatabase db_;
};

}  // namespace vh::intelligence::workspace_engine
