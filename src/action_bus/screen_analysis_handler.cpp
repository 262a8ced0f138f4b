#include "action_bus/screen_analysis_handler.hpp"

#include <utility>

namespace vh::action_bus {

ScreenAnalysisHandler::ScreenAnalysisHandler(
    std::shared_ptr<screen_context_engine::ScreenContextEngine> screen_context,
    database::SharedDatabase db)
    : screen_context_(std::move(screen_context)), db_(std::move(db)) {}

HandlerResult ScreenAnalysisHandler::execute(const ActionRequest& /*request*/,
                                             shell::AppHandle& /*app*/) {
    return not_available_yet(ActionType::ScreenAnalysis);
}

}  // namespace vh::action_bus
