#include "intelligence/intelligence_core.hpp"

#include <utility>

namespace vh::intelligence {

IntelligenceCore::IntelligenceCore(
    database::SharedDatabase db, SharedConversation conversation,
    std::shared_ptr<planner::PlannerEngine> planner,
    std::shared_ptr<environment_awareness::SnapshotProvider> snapshots, std::string home_folder)
    : intent_engine_(std::make_shared<const IntentEngine>(std::move(home_folder))),
      db_(std::move(db)),
      planner_(std::move(planner)),
      context_engine_(std::move(conversation), std::move(snapshots)) {}

std::optional<action_bus::ActionRequest> IntelligenceCore::resolve_local_action(
    const conversation_context::ResolvedCommand& command,
    std::span<const CommandDefinition> plugin_defs) const {
    const conversation_context::ResolvedCommand resolved =
        context_engine_.resolve_pronouns(command);
    std::optional<action_bus::ActionRequest> request =
        intent_engine_->parse_intent(resolved.text, plugin_defs, resolved.values,
                                     resolved.typed_words());
    if (request) context_engine_.resolve_arguments(request->args);
    return request;
}

}  // namespace vh::intelligence
