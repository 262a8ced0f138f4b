#include "agents/agent_framework.hpp"

#include <utility>

namespace vh::agents {

ProgramAgentFramework::ProgramAgentFramework(AgentServices services)
    : table_(program_agent_table(std::move(services))) {}

std::string ProgramAgentFramework::execute_agent_goal(const shell::AppHandle& app,
                                                      const std::string& goal,
                                                      const database::SharedDatabase& db) {
    return AgentManager::run_swarm(app, db, goal, table_);
}

}  // namespace vh::agents
