#pragma once
// Runs the DesktopControl actions (continue work, system health, personality switch).

#include <memory>

#include "action_bus/action_handler.hpp"
#include "database/db.hpp"

namespace vh::action_bus {

class DesktopControlHandler final : public ActionHandler {
public:
    explicit DesktopControlHandler(database::SharedDatabase db);

    HandlerResult execute(const ActionRequest& request, shell::AppHandle& app) override;

    const database::SharedDatabase& db() const noexcept { return db_; }

private:
    database::SharedDatabase db_;
};

}  // namespace vh::action_bus
