#include "intelligence/self_improvement.hpp"

namespace vh::intelligence {

std::optional<Correction> InterimSelfImprovementEngine::detect_and_handle_correction(
    std::string_view /*text*/, const conversation_context::ConversationContext& /*context*/) {
    return std::nullopt;
}

void InterimSelfImprovementEngine::log_command_outcome(std::string_view command, bool success) {
    if (!db_) return;
    auto db = db_->lock();
    if (!db) return;
    (void)(*db)->log_self_improvement_outcome(command, success);
}

}  // namespace vh::intelligence
