#pragma once
// Runs the MemoryAccess actions (storing, searching, updating and forgetting memories).

#include <memory>

#include "action_bus/action_bus.hpp"
#include "action_bus/action_handler.hpp"
#include "database/db.hpp"

namespace vh::action_bus {

class MemoryAccessHandler final : public ActionHandler {
public:
    MemoryAccessHandler(database::SharedDatabase db, SharedConversation conversation);

    HandlerResult execute(const ActionRequest& request, shell::AppHandle& app) override;

    const database::SharedDatabase& db() const noexcept { return db_; }
    const SharedConversation& conversation() const noexcept { return conversation_; }

private:
    database::SharedDatabase db_;
    SharedConversation conversation_;
};

}  // namespace vh::action_bus
