#pragma once
// The swarm coordinator: picks the agents whose keywords occur in the goal, shows each one's
// status in the agent-activity map while it works, runs every picked agent on the blocking pool
// (agents wait on child programs, model calls and the store) and collects their outcomes in
// table order, one line each.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "agents/agent_services.hpp"
#include "agents/agent_steps.hpp"
#include "core/guarded.hpp"
#include "database/db.hpp"
#include "rt/runtime.hpp"
#include "shell/app_handle.hpp"

namespace vh::agents {

// Agent name -> status text (AppState::agent_activity).
using AgentStatusMap = Guarded<std::map<std::string, std::string>>;

// An agent's body: the application, the goal as typed, the shared store.
using AgentBody = std::function<AgentOutcome(const shell::AppHandle&, const std::string& goal,
                                             const database::SharedDatabase&)>;

struct AgentRow {
    std::string name;
    // Any of them occurring in the lower-cased goal picks the row (none for the fallback).
    std::vector<std::string_view> keywords;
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

// The program's agents over the services.
AgentTable program_agent_table(AgentServices services);

// Stores the text under the name; without a map, or with a poisoned one, nothing happens.
void set_agent_status(AgentStatusMap* map, const std::string& name, const std::string& text);

class AgentManager {
public:
    // Prints "AgentManager: Swarm coordinator received goal: '<goal>'" and an empty line; seeds
    // an empty map (the state's, when the application has one) with every row's name as
    // "Idle"; starts the matched rows' bodies, each after its status is shown; waits for them in
    // start order, without a time limit. A finished agent's status goes back to "Idle" and adds
    // "<name>: <text>" or "<name>: Failed (<text>)"; an agent that ended without an outcome (it
    // threw, or its job was dropped) adds no line and keeps its status. The lines joined by
    // "\n". The agents run on the given run time's blocking pool.
    static std::string run_swarm(const shell::AppHandle& app, const database::SharedDatabase& db,
                                 const std::string& goal, const AgentTable& table,
                                 rt::Runtime& runtime = rt::runtime());
};

}  // namespace vh::agents
