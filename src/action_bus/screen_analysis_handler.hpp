#pragma once
// Runs the ScreenAnalysis actions (reading, explaining and summarising the screen).

#include <memory>

#include "action_bus/action_handler.hpp"
#include "database/db.hpp"
#include "screen_context_engine.hpp"

namespace vh::action_bus {

class ScreenAnalysisHandler final : public ActionHandler {
public:
    ScreenAnalysisHandler(
        std::shared_ptr<screen_context_engine::ScreenContextEngine> screen_context,
        database::SharedDatabase db);

    HandlerResult execute(const ActionRequest& request, shell::AppHandle& app) override;

    const std::shared_ptr<screen_context_engine::ScreenContextEngine>& screen_context()
        const noexcept {
        return screen_context_;
    }
    const database::SharedDatabase& db() const noexcept { return db_; }

private:
    std::shared_ptr<screen_context_engine::ScreenContextEngine> screen_context_;
    database::SharedDatabase db_;
};

}  // namespace vh::action_bus
