#include "pipeline/user_command.hpp"

#include <limits>
#include <utility>

#include "app_state.hpp"
#include "core/json.hpp"
#include "diag/diag.hpp"

namespace vh::pipeline {

environment_awareness::EnvironmentContext refresh_desktop_snapshot(app_state::AppState& state,
                                                                  std::string_view line_prefix) {
    environment_awareness::EnvironmentContext snapshot = state.services->snapshots->capture();
    diag::out(std::string(line_prefix) +
              dump_compact(environment_awareness::to_log_json(snapshot)));
    if (auto context = state.conversation->lock()) {
        (*context)->update_environment_context(snapshot);
    }
    return snapshot;
}

ResolvedCommandOutcome run_user_command(const std::string& text,
                                        std::optional<voice::VoiceCharacteristics> voice,
                                        app_state::AppState& state, const shell::AppHandle& app,
                                        const ResolvedHook& on_resolved,
                                        const BeforeReplySpoken& before_speaking) {
    if (auto stopped = run_control_phrases(text, state, app)) return std::move(*stopped);
    auto resolved = conversation_context::ResolvedCommand::plain(text);
    if (auto context = state.conversation->lock()) {
        resolved = (*context)->resolve_references(text);
    }
    if (on_resolved) on_resolved(resolved);
    return execute_resolved_command(resolved, std::move(voice), state, app, before_speaking);
}

std::int64_t last_memory_id(app_state::AppState& state) {
    auto db = state.db->lock();
    if (!db) return std::numeric_limits<std::int64_t>::max();
    return (*db)->last_memory_id().value_or(std::numeric_limits<std::int64_t>::max());
}

std::vector<std::string> memories_stored_since(std::int64_t id, app_state::AppState& state) {
    if (id == std::numeric_limits<std::int64_t>::max()) return {};
    auto db = state.db->lock();
    if (!db) return {};
    return (*db)->memory_contents_after(id).value_or(std::vector<std::string>{});
}

}  // namespace vh::pipeline
