#include "intelligence/context_engine.hpp"

#include <utility>

#include "environment_awareness/capture.hpp"

namespace vh::intelligence {

ContextEngine::ContextEngine(SharedConversation context,
                             std::shared_ptr<environment_awareness::SnapshotProvider> snapshots)
    : context_(std::move(context)), snapshots_(std::move(snapshots)) {}

conversation_context::ResolvedCommand ContextEngine::resolve_pronouns(
    const conversation_context::ResolvedCommand& command) const {
    auto guard = context_->lock();
    if (!guard) return command;
    return (*guard)->resolve_references(command);
}

void ContextEngine::resolve_arguments(std::map<std::string, std::string>& arguments) const {
    if (auto guard = context_->lock()) (*guard)->resolve_args(arguments);
}

void ContextEngine::clear_context() const {
    if (auto guard = context_->lock()) (*guard)->clear();
}

environment_awareness::EnvironmentContext ContextEngine::capture_workspace_context() const {
    environment_awareness::EnvironmentContext snapshot =
        snapshots_ ? snapshots_->capture() : environment_awareness::capture();
    if (auto guard = context_->lock()) (*guard)->update_environment_context(snapshot);
    return snapshot;
}

}  // namespace vh::intelligence
