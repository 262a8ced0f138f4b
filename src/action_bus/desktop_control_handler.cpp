#include "action_bus/desktop_control_handler.hpp"

#include <utility>

namespace vh::action_bus {

DesktopControlHandler::DesktopControlHandler(database::SharedDatabase db) : db_(std::move(db)) {}

HandlerResult DesktopControlHandler::execute(const ActionRequest& /*request*/,
                                             shell::AppHandle& /*app*/) {
    return not_available_yet(ActionType::DesktopControl);
}

}  // namespace vh::action_bus
