#pragma once
// A small front over the shared conversation context. Each operation locks the context for its
// one step; with the lock poisoned it does nothing (the text and the arguments stay as they are).

#include <map>
#include <memory>
#include <string>

#include "conversation_context.hpp"
#include "core/guarded.hpp"
#include "environment_awareness/environment_context.hpp"
#include "environment_awareness/snapshot_provider.hpp"
#include "resolved_command.hpp"

namespace vh::intelligence {

using SharedConversation = std::shared_ptr<Guarded<conversation_context::ConversationContext>>;

class ContextEngine {
public:
    // Snapshots come from `snapshots`, or from environment_awareness::capture() when it is null.
    explicit ContextEngine(SharedConversation context,
                           std::shared_ptr<environment_awareness::SnapshotProvider> snapshots = {});

    const SharedConversation& context() const noexcept { return context_; }

    // The reference rules run again on the placeholder text (phrases still present, such as ones
    // an alias brought in); new values follow the command's own.
    conversation_context::ResolvedCommand resolve_pronouns(
        const conversation_context::ResolvedCommand& command) const;

    // "it"/"that" argument values take the remembered application, file or URL.
    void resolve_arguments(std::map<std::string, std::string>& arguments) const;

    void clear_context() const;

    // A fresh snapshot, taken without the lock, then copied into the context. The snapshot is
    // given back even when the lock is poisoned.
    environment_awareness::EnvironmentContext capture_workspace_context() const;

private:
    SharedConversation context_;
    std::shared_ptr<environment_awareness::SnapshotProvider> snapshots_;
};

}  // namespace vh::intelligence
