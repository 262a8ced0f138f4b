#include "agents/agent_manager.hpp"

#include <algorithm>
#include <future>
#include <optional>
#include <utility>

#include "agents/automation_agent.hpp"
#include "agents/browser_agent.hpp"
#include "agents/developer_agent.hpp"
#include "agents/downloads_request.hpp"
#include "agents/file_agent.hpp"
#include "agents/memory_agent.hpp"
#include "agents/research_agent.hpp"
#include "agents/system_agent.hpp"
#include "app_state.hpp"
#include "diag/diag.hpp"
#include "rt/spawn.hpp"
#include "text/words.hpp"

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

// Counts one agent of the run as working from its start until its body has returned or thrown.
class Working {
public:
    explicit Working(std::shared_ptr<SwarmRuns::Run> run) : run_(std::move(run)) {}
    Working(const Working&) = delete;
    Working& operator=(const Working&) = delete;
    ~Working() { run_->agent_ended(); }

private:
    std::shared_ptr<SwarmRuns::Run> run_;
};

Started start(rt::Runtime& runtime, const AgentRow& row, AgentStatusMap* map,
              const shell::AppHandle& app, const database::SharedDatabase& db,
              const std::string& goal, const std::shared_ptr<SwarmRuns::Run>& run) {
    set_agent_status(map, row.name, row.status);
    run->agent_started();
    return Started{&row, rt::spawn_blocking(runtime, [body = row.body, app, goal, db, run] {
                       const Working working(run);
                       return Finished{body(app, goal, db, run->token())};
                   })};
}

std::string line_of(const std::string& name, const AgentOutcome& outcome) {
    if (outcome) return name + ": " + *outcome;
    if (is_stopped(outcome)) return name + ": " + outcome.error();
    return name + ": Failed (" + outcome.error() + ")";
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

GoalTest any_keyword(std::vector<std::string_view> keywords) {
    std::vector<std::vector<std::string>> keyword_words;
    for (const std::string_view keyword : keywords) keyword_words.push_back(text::words_of(keyword));
    return [keyword_words = std::move(keyword_words)](const std::vector<std::string>& words) {
        return std::any_of(keyword_words.begin(), keyword_words.end(),
                           [&words](const std::vector<std::string>& keyword) {
                               return text::contains_words(words, keyword);
                           });
    };
}

AgentTable program_agent_table(AgentServices services) {
    using shell::AppHandle;
    using database::SharedDatabase;
    const auto shared = std::make_shared<const AgentServices>(std::move(services));
    AgentTable table;
    const GoalTest file_words =
        any_keyword({"file", "files", "folder", "folders", "downloads", "organize"});
    table.rows = {
        {"BrowserAgent", any_keyword({"browser", "browsers", "tabs", "youtube"}),
         "Running: Executing browser actions",
         [shared](const AppHandle& app, const std::string& goal, const SharedDatabase&,
                  std::stop_token stop) {
             return browser_agent::BrowserAgent::run(app, goal, shared->tab_cleaner,
                                                     std::move(stop));
         }},
        {"FileAgent",
         [file_words](const std::vector<std::string>& words) {
             return file_words(words) && !asks_to_sort_downloads(words);
         },
         "Running: Processing files",
         [shared](const AppHandle& app, const std::string& goal, const SharedDatabase&,
                  std::stop_token stop) {
             return file_agent::FileAgent::run(app, goal, shared->downloads(), std::move(stop));
         }},
        {"MemoryAgent", any_keyword({"memory", "memories", "recall", "fact", "facts"}),
         "Running: Retrieving facts",
         [](const AppHandle& app, const std::string& goal, const SharedDatabase& db,
            std::stop_token stop) {
             return memory_agent::MemoryAgent::run(app, goal, db, std::move(stop));
         }},
        {"DeveloperAgent", any_keyword({"code", "error", "errors", "compiler", "logs"}),
         "Running: Diagnostics",
         [shared](const AppHandle& app, const std::string& goal, const SharedDatabase& db,
                  std::stop_token stop) {
             return developer_agent::DeveloperAgent::run(app, goal, db, shared->project_folder,
                                                         std::move(stop));
         }},
        {"ResearchAgent", any_keyword({"research", "find out", "compare", "arxiv"}),
         "Running: Scraping web sources",
         [shared](const AppHandle& app, const std::string& goal, const SharedDatabase& db,
                  std::stop_token stop) {
             return research_agent::ResearchAgent::run(
                 app, goal, db, shared->language_models,
                 {shared->report_folder, shared->temp_base}, std::move(stop));
         }},
        {"AutomationAgent",
         [](const std::vector<std::string>& words) { return asks_to_sort_downloads(words); },
         "Running: Controlling system",
         [shared](const AppHandle& app, const std::string& goal, const SharedDatabase&,
                  std::stop_token stop) {
             return automation_agent::AutomationAgent::run(
                 app, goal, {shared->downloads(), shared->tasks}, std::move(stop));
         }},
    };
    // The system check reports under the automation agent's name.
    table.fallback = {"AutomationAgent", {}, "Running: Running system diagnostics",
                      [](const AppHandle& app, const std::string& goal, const SharedDatabase&,
                         std::stop_token stop) {
                          return system_agent::SystemAgent::run(app, goal, std::move(stop));
                      }};
    return table;
}

void set_agent_status(AgentStatusMap* map, const std::string& name, const std::string& text) {
    if (map == nullptr) return;
    if (auto statuses = map->lock()) (**statuses)[name] = text;
}

std::string AgentManager::run_swarm(const shell::AppHandle& app,
                                    const database::SharedDatabase& db, const std::string& goal,
                                    const AgentTable& table, SwarmRuns& runs,
                                    rt::Runtime& runtime) {
    diag::out("AgentManager: Swarm coordinator received goal: '" + goal + "'");
    diag::out("");
    std::shared_ptr<app_state::AppState> state;
    AgentStatusMap* map = status_map(app, state);
    const std::vector<std::string> words = text::words_of(goal);
    seed(map, table);

    const std::shared_ptr<SwarmRuns::Run> run = runs.begin();
    std::vector<Started> started;
    for (const AgentRow& row : table.rows) {
        if (row.picks && row.picks(words)) {
            started.push_back(start(runtime, row, map, app, db, goal, run));
        }
    }
    if (started.empty()) {
        started.push_back(start(runtime, table.fallback, map, app, db, goal, run));
    }

    std::string lines;
    for (Started& agent : started) {
        std::optional<AgentOutcome> outcome = collect(agent.job);
        if (!outcome) continue;
        set_agent_status(map, agent.row->name, std::string(kIdle));
        if (!lines.empty()) lines += '\n';
        lines += line_of(agent.row->name, *outcome);
    }
    return lines;
}

}  // namespace vh::agents
