#pragma once
// The swarm coordinator: picks the agents whose rows the goal's words name, shows each one's
// status in the agent-activity map while it works, runs every picked agent on the blocking pool
// (agents wait on child programs, model calls and the store) and collects their outcomes in
// table order, one line each. Every run is listed in a SwarmRuns while it lasts, so a stop
// reaches its agents.

#include <functional>
#include <map>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "agents/agent_services.hpp"
#include "agents/agent_steps.hpp"
#include "agents/swarm_runs.hpp"
#include "core/guarded.hpp"
#include "database/db.hpp"
#include "rt/runtime.hpp"
#include "shell/app_handle.hpp"

namespace vh::agents {

// Agent name -> status text (AppState::agent_activity).
using AgentStatusMap = Guarded<std::map<std::string, std::string>>;

// An agent's body: the application, the goal as typed, the shared store, and the stop token of
// its swarm run.
using AgentBody = std::function<AgentOutcome(const shell::AppHandle&, const std::string& goal,
                                             const database::SharedDatabase&, std::stop_token)>;

// Whether a row's agent serves the goal, read from the goal's words (text::words_of: its
// lower-cased runs of letters and digits).
using GoalTest = std::function<bool(const std::vector<std::string>& goal_words)>;

// Any keyword among the goal's words; a keyword of several words as those words side by side.
// Whole words only: "blogs" holds no "logs", "filesystem" neither "file" nor "system".
GoalTest any_keyword(std::vector<std::string_view> keywords);

struct AgentRow {
    std::string name;
    GoalTest picks;      // empty for the fallback
    std::string status;  // shown while the agent runs
    AgentBody body;
};

// The keyword rows in the order their agents start and report, and the row that runs when no
// keyword row matched.
struct AgentTable {
    std::vector<AgentRow> rows;
    AgentRow fallback;
};

inline constexpr std::string_view kIdle = "Idle";

// The program's agents over the services. Rows and their words, in order: BrowserAgent
// (browser, browsers, tabs, youtube), FileAgent (file, files, folder, folders, downloads,
// organize), MemoryAgent (memory, memories, recall, fact, facts), DeveloperAgent (code, error,
// errors, compiler, logs), ResearchAgent (research, "find out", compare, arxiv) and the
// organizer under AutomationAgent, which only a request to sort the Downloads folder picks
// (asks_to_sort_downloads); such a request is the organizer's alone, so it does not pick the
// file agent. The fallback is the system check, reported as AutomationAgent.
AgentTable program_agent_table(AgentServices services);

// Stores the text under the name; without a map, or with a poisoned one, nothing happens.
void set_agent_status(AgentStatusMap* map, const std::string& name, const std::string& text);

class AgentManager {
public:
    // Prints "AgentManager: Swarm coordinator received goal: '<goal>'" and an empty line; seeds
    // an empty map (the state's, when the application has one) with every row's name as
    // "Idle"; lists the run in `runs`; starts the picked rows' bodies, each after its status is
    // shown, with the run's stop token; waits for them in start order, without a time limit (a
    // stop makes the agents end early). A finished agent's status goes back to "Idle" and adds
    // "<name>: <text>", "<name>: Failed (<text>)", or for a stopped agent "<name>: Stopped"
    // (with ": <detail>" when it has one); an agent that ended without an outcome (it threw, or
    // its job was dropped) adds no line and keeps its status. The lines joined by "\n". The
    // agents run on the given run time's blocking pool.
    static std::string run_swarm(const shell::AppHandle& app, const database::SharedDatabase& db,
                                 const std::string& goal, const AgentTable& table,
                                 SwarmRuns& runs, rt::Runtime& runtime = rt::runtime());
};

}  // namespace vh::agents
