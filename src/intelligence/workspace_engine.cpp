#include "intelligence/workspace_engine.hpp"

#include <utility>

namespace vh::intelligence::workspace_engine {

WorkspaceEngine::WorkspaceEngine(database::SharedDatabase db) : db_(std::move(db)) {}

Result<std::string> WorkspaceEngine::continue_work() const {
    auto db = db_->lock();
    if (!db) return err("Failed to lock database");
    auto session = (*db)->get_last_workspace_session();
    if (!session) return err(session.error());
    if (!*session) return err(kNoSessionText);
    return err(kRestoreUnavailableText);
}

}  // namespace vh::intelligence::workspace_engine
