#pragma once
// Runs the GroqReasoning actions: questions answered by the language model.

#include <memory>

#include "action_bus/action_handler.hpp"
#include "database/db.hpp"

namespace vh::action_bus {

class GroqReasoningHandler final : public ActionHandler {
public:
    explicit GroqReasoningHandler(database::SharedDatabase db);

    HandlerResult execute(const ActionRequest& request, shell::AppHandle& app) override;

    const database::SharedDatabase& db() const noexcept { return db_; }

private:
    database::SharedDatabase db_;
};

}  // namespace vh::action_bus
