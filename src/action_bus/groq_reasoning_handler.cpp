#include "action_bus/groq_reasoning_handler.hpp"

#include <utility>

namespace vh::action_bus {

GroqReasoningHandler::GroqReasoningHandler(database::SharedDatabase db) : db_(std::move(db)) {}

HandlerResult GroqReasoningHandler::execute(const ActionRequest& /*request*/,
                                            shell::AppHandle& /*app*/) {
    return not_available_yet(ActionType::GroqReasoning);
}

}  // namespace vh::action_bus
