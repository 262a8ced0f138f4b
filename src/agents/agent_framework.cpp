#include "agents/agent_framework.hpp"

#include <utility>

#include "agents/agent_manager.hpp"
#include "agents/agent_services.hpp"

namespace vh::agents {

ProgramAgentFramework::ProgramAgentFramework(AgentServices services)
    : table_(std::make_shared<const AgentTable>(program_agent_table(std::move(services)))) {}

std::string ProgramAgentFramework::execute_agent_goal(const shell::AppHandle& app,
                                                      const std::string& goal,
                                                      const database::SharedDatabase& db) {
    return AgentManager::run_swarm(app, db, goal, *table_);
}

}  // namespace vh::agents
