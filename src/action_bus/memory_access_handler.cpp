#include "action_bus/memory_access_handler.hpp"

#include <utility>

namespace vh::action_bus {

MemoryAccessHandler::MemoryAccessHandler(database::SharedDatabase db,
                                         SharedConversation conversation)
    : db_(std::move(db)), conversation_(std::move(conversation)) {}

HandlerResult MemoryAccessHandler::execute(const ActionRequest& /*request*/,
                                           shell::AppHandle& /*app*/) {
    return not_available_yet(ActionType::MemoryAccess);
}

}  // namespace vh::action_bus
