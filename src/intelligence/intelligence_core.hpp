#pragma once
// The intelligence core: the one place where a command text becomes an ActionRequest without any
// network. It resolves the text's references against the shared conversation context, matches
// the result with the intent engine and fills the request's arguments from the context. The
// conversation lock is taken for the resolution and again for the arguments, never across the
// match. The core shares the store, the conversation context and the planner with AppState;
// nothing here reads the store or the planner.

#include <memory>
#include <optional>
#include <string>
#include <span>

#include "action_bus/action_types.hpp"
#include "database/db.hpp"
#include "intelligence/command_registry.hpp"
#include "intelligence/context_engine.hpp"
#include "intelligence/local_action_resolver.hpp"
#include "planner/planner_engine.hpp"
#include "resolved_command.hpp"

namespace vh::intelligence {

class IntelligenceCore final : public LocalActionResolver {
public:
    // The registry is built here and never changed afterwards; relative paths in command values
    // are resolved against `home_folder` (empty: kept as typed). Workspace snapshots come from
    // `snapshots`, or from environment_awareness::capture() when it is null.
    IntelligenceCore(database::SharedDatabase db, SharedConversation conversation,
                     std::shared_ptr<planner::PlannerEngine> planner,
                     std::shared_ptr<environment_awareness::SnapshotProvider> snapshots = {},
                     std::string home_folder = {});

    // Resolves the references once more (with the lock poisoned the text goes on as it is),
    // matches the placeholder text with the built-in and the given plug-in definitions, and
    // resolves "it"/"that" argument values. None when the text is not understood.
    std::optional<action_bus::ActionRequest> resolve_local_action(
        const conversation_context::ResolvedCommand& command,
        std::span<const CommandDefinition> plugin_defs) const override;

    const IntentEngine& intent_engine() const noexcept { return *intent_engine_; }
    const ContextEngine& context_engine() const noexcept { return context_engine_; }
    const database::SharedDatabase& db() const noexcept { return db_; }
    const SharedConversation& conversation() const noexcept { return context_engine_.context(); }
    const std::shared_ptr<planner::PlannerEngine>& planner() const noexcept { return planner_; }

private:
    std::shared_ptr<const IntentEngine> intent_engine_;
    database::SharedDatabase db_;
    std::shared_ptr<planner::PlannerEngine> planner_;
    ContextEngine context_engine_;
};

}  // namespace vh::intelligence
