#pragma once
// Runs the DesktopControl actions: "continue_work" (the newest work session), "system_health"
// (the health report) and "switch_personality" (the stored reply personality). Every other verb
// goes unchanged to the category executors, which start, close and arrange applications, set
// the volume, lock or suspend the machine and open sites.

#include <memory>

#include "action_bus/action_bus.hpp"
#include "action_bus/action_handler.hpp"
#include "action_bus/autonomy_services.hpp"
#include "action_bus/category_executors.hpp"
#include "database/db.hpp"

namespace vh::action_bus {

class DesktopControlHandler final : public ActionHandler {
public:
    DesktopControlHandler(database::SharedDatabase db, CategoryServices executors,
                          AutonomyServices autonomy);

    // Always ready. A poisoned store fails "system_health" with "Failed to lock database" and
    // "switch_personality" with "Failed to update personality in settings database." (also its
    // answer when the write fails). The personality ("assistant" when the request names none)
    // is stored as given, unchecked.
    HandlerResult execute(const ActionRequest& request, shell::AppHandle& app) override;

    const database::SharedDatabase& db() const noexcept { return db_; }

private:
    ActionResponse run(const ActionRequest& request) const;
    ActionResponse system_health() const;
    ActionResponse switch_personality(const ActionRequest& request) const;

    database::SharedDatabase db_;
    CategoryServices executors_;
    AutonomyServices autonomy_;
};

}  // namespace vh::action_bus
