#include "action_bus/action_handler.hpp"

#include <string>

namespace vh::action_bus {

HandlerResult not_available_yet(ActionType type) {
    return HandlerResult::ready(ActionResponse::failed(std::string(action_type_name(type)) +
                                                       " actions are not available yet"));
}

}  // namespace vh::action_bus
