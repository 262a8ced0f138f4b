#include "agents/agent_framework.hpp"

#include <utility>

#include "agents/agent_manager.hpp"
#include "agents/agent_services.hpp"
#include "agents/swarm_runs.hpp"

namespace vh::agents {

ProgramAgentFramework::ProgramAgentFramework(AgentServices services)
    : table_(std::make_shared<const AgentTable>(program_agent_table(std::move(services)))),
      runs_(std::make_shared<SwarmRuns>()) {}

std::string ProgramAgentFramework::execute_agent_goal(const shell::AppHandle& app,
                                                      const std::string& goal,
                                                      const database::SharedDatabase& db) {
    return AgentManager::run_swarm(app, db, goal, *table_, *runs_);
}

std::size_t ProgramAgentFramework::stop_all_agents() { return runs_->stop_all(); }

}  // namespace vh::agents
