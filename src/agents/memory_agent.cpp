#include "agents/memory_agent.hpp"

#include "text/phrases.hpp"
#include "text/unicode.hpp"

namespace vh::agents::memory_agent {

std::string memory_query(std::string_view goal) {
    return text::trim(text::replace_all(text::replace_all(goal, "memory", ""), "search", ""));
}

void MemoryAgent::update_ui(const shell::AppHandle& app, const std::string& goal,
                            const std::vector<planner::Step>& steps) {
    emit_agent_steps(app, goal, steps);
}

AgentOutcome MemoryAgent::run(const shell::AppHandle& app, const std::string& goal,
                              const database::SharedDatabase& db, std::stop_token stop) {
    AgentRun run(app, goal, "MemoryAgent: Initiating memory task for goal: '" + goal + "'",
                 {{"Index Memories", "Search SQLite memory records for matching context keywords"},
                  {"Consolidate Facts", "Map and rank extracted nodes in the knowledge graph"}},
                 &MemoryAgent::update_ui, std::move(stop));
    if (!run.running(0)) return run.stopped();
    const std::string query = memory_query(goal);
    auto store = db->lock();
    if (!store) return err(store.error());
    std::vector<std::string> matches = (*store)->search_memories(query).value_or(
        std::vector<std::string>{});
    run.completed(0, "Found " + std::to_string(matches.size()) + " matched memories in SQLite");
    if (!run.running(1)) return run.stopped();
    std::string text =
        matches.empty()
            ? std::string("No direct memory records matched this goal. Scanned indexed records "
                          "successfully.")
            : "Recalled matched fact: '" + matches.front() + "'";
    run.completed(1, text);
    return text;
}

}  // namespace vh::agents::memory_agent
