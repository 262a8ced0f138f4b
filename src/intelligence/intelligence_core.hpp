#pragma once
// The intelligence core: understands a command text with the help of the shared store, the
// conversation context and the planner. It shares those three objects with AppState.

#include <memory>

#include "conversation_context.hpp"
#include "core/guarded.hpp"
#include "database/db.hpp"
#include "planner/planner_engine.hpp"

namespace vh::intelligence {

class IntelligenceCore {
public:
    using SharedConversation = std::shared_ptr<Guarded<conversation_context::ConversationContext>>;

    IntelligenceCore(database::SharedDatabase db, SharedConversation conversation,
                     std::shared_ptr<planner::PlannerEngine> planner);

    const database::SharedDatabase& db() const noexcept { return db_; }
    const SharedConversation& conversation() const noexcept { return conversation_; }
    const std::shared_ptr<planner::PlannerEngine>& planner() const noexcept { return planner_; }

private:
    database::SharedDatabase db_;
    SharedConversation conversation_;
    std::shared_ptr<planner::PlannerEngine> planner_;
};

}  // namespace vh::intelligence
