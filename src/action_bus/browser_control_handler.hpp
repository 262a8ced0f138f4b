#pragma once
// Runs the BrowserControl actions (web and video searches, opening sites, page summaries).

#include <memory>

#include "action_bus/action_bus.hpp"
#include "action_bus/action_handler.hpp"
#include "database/db.hpp"

namespace vh::action_bus {

class BrowserControlHandler final : public ActionHandler {
public:
    BrowserControlHandler(database::SharedDatabase db, SharedConversation conversation);

    HandlerResult execute(const ActionRequest& request, shell::AppHandle& app) override;

    const database::SharedDatabase& db() const noexcept { return db_; }
    const SharedConversation& conversation() const noexcept { return conversation_; }

private:
    database::SharedDatabase db_;
    SharedConversation conversation_;
};

}  // namespace vh::action_bus
