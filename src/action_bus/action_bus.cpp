#include "action_bus/action_bus.hpp"

#include <string>
#include <utility>

#include "diag/diag.hpp"

namespace vh::action_bus {

ActionBus::ActionBus(database::SharedDatabase db, SharedConversation conversation)
    : db_(std::move(db)),
      conversation_(std::move(conversation)),
      handlers_(std::make_shared<Guarded<std::map<ActionType, std::shared_ptr<ActionHandler>>>>()) {
}

void ActionBus::register_handler(ActionType type, std::shared_ptr<ActionHandler> handler) {
    diag::out("ActionBus: Registering handler for " + std::string(action_type_name(type)));
    auto table = handlers_->lock();
    if (!table) return;
    (**table)[type] = std::move(handler);
}

std::shared_ptr<ActionHandler> ActionBus::handler_for(ActionType type) const {
    auto table = handlers_->lock();
    if (!table) return nullptr;
    const auto found = (*table)->find(type);
    return found == (*table)->end() ? nullptr : found->second;
}

}  // namespace vh::action_bus
