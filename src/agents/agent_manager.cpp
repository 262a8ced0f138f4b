#include "agents/agent_manager.hpp"

#include <future>
#include <optional>
#include <utility>

#include "agents/automation_agent.hpp"
#include "agents/browser_agent.hpp"
#include "agents/developer_agent.hpp"
#include "agents/file_agent.hpp"
#include "agents/memory_agent.hpp"
#include "agents/research_agent.hpp"
#include "agents/system_agent.hpp"
#include "app_state.hpp"
#include "diag/diag.hpp"
#include "rt/spawn.hpp"
#include "text/phrases.hpp"

namespace vh::agents {
namespace {

// The body's outcome wrapped, so a body's failure text stays apart from a job that ended
// without one.
struct Finished {
    AgentOutcome outcome;
};

struct Started {
    const AgentRow* row;
    std::future<Result<Finished>> job;
};

AgentStatusMap* status_map(const shell::AppHandle& app,
                           std::shared_ptr<app_state::AppState>& keep) {
    keep = app.state<app_state::AppState>();
    return keep ? keep->agent_activity.get() : nullptr;
}

// A map that already holds entries, or cannot be locked, is left as it is.
void seed(AgentStatusMap* map, const AgentTable& table) {
    if (map == nullptr) return;
    auto statuses = map->lock();
    if (!statuses || !(*statuses)->empty()) return;
    for (const AgentRow& row : table.rows) (*statuses)->emplace(row.name, kIdle);
    (*statuses)->emplace(table.fallback.name, kIdle);
}

Started start(rt::Runtime& runtime, const AgentRow& row, AgentStatusMap* map,
              const shell::AppHandle& app, const database::SharedDatabase& db,
              const std::string& goal) {
    set_agent_status(map, row.name, row.status);
    return Started{&row, rt::spawn_blocking(runtime, [body = row.body, app, goal, db] {
                       return Finished{body(app, goal, db)};
                   })};
}

// The finished outcome, or none when the job threw or was dropped unrun.
std::optional<AgentOutcome> collect(std::future<Result<Finished>>& job) {
    try {
        Result<Finished> finished = job.get();
        if (!finished) return std::nullopt;
        return std::move(finished->outcome);
    } catch (const std::future_error&) {
        return std::nullopt;
    }
}

}  // namespace

AgentTable program_agent_table(AgentServices services) {
    using shell::AppHandle;
    using database::SharedDatabase;
    const auto shared = std::make_shared<const AgentServices>(std::move(services));
    AgentTable table;
    table.rows = {
        {"BrowserAgent", {"browser", "tabs", "youtube"}, "Running: Executing browser actions",
         [shared](const AppHandle& app, const std::string& goal, const SharedDatabase&) {
             return browser_agent::BrowserAgent::run(app, goal, shared->tab_cleaner);
         }},
        {"FileAgent", {"file", "folder", "downloads", "organize"}, "Running: Processing files",
         [shared](const AppHandle& app, const std::string& goal, const SharedDatabase&) {
             return file_agent::FileAgent::run(app, goal, shared->downloads());
         }},
        {"MemoryAgent", {"memory", "recall", "fact"}, "Running: Retrieving facts",
         [](const AppHandle& app, const std::string& goal, const SharedDatabase& db) {
             return memory_agent::MemoryAgent::run(app, goal, db);
         }},
        {"DeveloperAgent", {"code", "error", "compiler", "logs"}, "Running: Diagnostics",
         [shared](const AppHandle& app, const std::string& goal, const SharedDatabase& db) {
             return developer_agent::DeveloperAgent::run(app, goal, db, shared->project_folder);
         }},
        {"ResearchAgent", {"research", "find out", "compare", "arxiv"},
         "Running: Scraping web sources",
         [shared](const AppHandle& app, const std::string& goal, const SharedDatabase& db) {
             return research_agent::ResearchAgent::run(
                 app, goal, db, shared->language_models,
                 {shared->report_folder, shared->temp_base});
         }},
        {"AutomationAgent", {"automation", "launch", "system", "volume"},
         "Running: Controlling system",
         [shared](const AppHandle& app, const std::string& goal, const SharedDatabase&) {
             return automation_agent::AutomationAgent::run(
                 app, goal, {shared->downloads(), shared->organizer_folder});
         }},
    };
    // The system check reports under the automation agent's name.
    table.fallback = {"AutomationAgent", {}, "Running: Running system diagnostics",
                      [](const AppHandle& app, const std::string& goal, const SharedDatabase&) {
                          return system_agent::SystemAgent::run(app, goal);
                      }};
    return table;
}

void set_agent_status(AgentStatusMap* map, const std::string& name, const std::string& text) {
    if (map == nullptr) return;
    if (auto statuses = map->lock()) (**statuses)[name] = text;
}

std::string AgentManager::run_swarm(const shell::AppHandle& app,
                                    const database::SharedDatabase& db, const std::string& goal,
                                    const AgentTable& table, rt::Runtime& runtime) {
    diag::out("AgentManager: Swarm coordinator received goal: '" + goal + "'");
    diag::out("");
    std::shared_ptr<app_state::AppState> state;
    AgentStatusMap* map = status_map(app, state);
    const std::string lower = lower_goal(goal);
    seed(map, table);

    std::vector<Started> started;
    for (const AgentRow& row : table.rows) {
        if (text::contains_any(lower, row.keywords)) {
            started.push_back(start(runtime, row, map, app, db, goal));
        }
    }
    if (started.empty()) {
        started.push_back(start(runtime, table.fallback, map, app, db, goal));
    }

    std::string lines;
    for (Started& agent : started) {
        std::optional<AgentOutcome> outcome = collect(agent.job);
        if (!outcome) continue;
        set_agent_status(map, agent.row->name, std::string(kIdle));
        if (!lines.empty()) lines += '\n';
        lines += agent.row->name + ": ";
        lines += *outcome ? **outcome : "Failed (" + outcome->error() + ")";
    }
    return lines;
}

}  // namespace vh::agents
