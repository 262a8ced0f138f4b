#include "action_bus/browser_control_handler.hpp"

#include <utility>

namespace vh::action_bus {

BrowserControlHandler::BrowserControlHandler(database::SharedDatabase db,
                                             SharedConversation conversation)
    : db_(std::move(db)), conversation_(std::move(conversation)) {}

HandlerResult BrowserControlHandler::execute(const ActionRequest& /*request*/,
                                             shell::AppHandle& /*app*/) {
    return not_available_yet(ActionType::BrowserControl);
}

}  // namespace vh::action_bus
