#include "intelligence/intelligence_core.hpp"

#include <utility>

namespace vh::intelligence {

IntelligenceCore::IntelligenceCore(database::SharedDatabase db, SharedConversation conversation,
                                   std::shared_ptr<planner::PlannerEngine> planner)
    : db_(std::move(db)), conversation_(std::move(conversation)), planner_(std::move(planner)) {}

}  // namespace vh::intelligence
