#pragma once
// What one dispatch works with, as one bundle: the handler table and the shared store and
// conversation context, plus the seams it uses (the category fallback and the clock). The bus
// hands a copy to every dispatch, direct or queued, so a dispatch never refers to the bus.

#include <functional>
#include <memory>
#include <unordered_map>

#include "action_bus/action_handler.hpp"
#include "action_bus/action_types.hpp"
#include "conversation_context.hpp"
#include "core/guarded.hpp"
#include "core/shared_guarded.hpp"
#include "database/db.hpp"
#include "platform/clock.hpp"

namespace vh::action_bus {

using SharedConversation = std::shared_ptr<Guarded<conversation_context::ConversationContext>>;

// At most one handler per type.
using HandlerTable = std::unordered_map<ActionType, std::shared_ptr<ActionHandler>>;
using SharedHandlerTable = std::shared_ptr<SharedGuarded<HandlerTable>>;

// Runs a request that no handler takes, by its category; synchronous, never fails outside its
// response.
using CategoryFallback = std::function<ActionResponse(const ActionRequest&)>;

// The answer for a category nobody executes: failure "Unknown action category: <category>".
ActionResponse unknown_category_fallback(const ActionRequest& request);

struct DispatchState {
    SharedHandlerTable handlers;
    database::SharedDatabase db;         // null: nothing is stored
    SharedConversation conversation;     // null: no history turn
    CategoryFallback fallback;
    std::shared_ptr<platform::Clock> clock;
};

}  // namespace vh::action_bus
