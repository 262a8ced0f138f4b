#pragma once
// The action bus: one handler per ActionType. It holds the shared store and conversation
// context for the dispatches it records.

#include <map>
#include <memory>

#include "action_bus/action_handler.hpp"
#include "action_bus/action_types.hpp"
#include "conversation_context.hpp"
#include "core/guarded.hpp"
#include "database/db.hpp"

namespace vh::action_bus {

using SharedConversation = std::shared_ptr<Guarded<conversation_context::ConversationContext>>;

class ActionBus {
public:
    // An empty handler table. Does not fail.
    ActionBus(database::SharedDatabase db, SharedConversation conversation);

    // Prints "ActionBus: Registering handler for <Type>" and puts the handler in the table,
    // replacing an earlier one of that type. A poisoned table drops it without a word.
    void register_handler(ActionType type, std::shared_ptr<ActionHandler> handler);

    // The handler of that type; null when there is none or the table is poisoned.
    std::shared_ptr<ActionHandler> handler_for(ActionType type) const;

    const database::SharedDatabase& db() const noexcept { return db_; }
    const SharedConversation& conversation() const noexcept { return conversation_; }

    // Lets tests drive the poisoned-table path.
    void poison_handlers_for_test() { handlers_->poison_for_test(); }

private:
    database::SharedDatabase db_;
    SharedConversation conversation_;
    std::shared_ptr<Guarded<std::map<ActionType, std::shared_ptr<ActionHandler>>>> handlers_;
};

}  // namespace vh::action_bus
