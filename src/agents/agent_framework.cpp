#include "agents/agent_framework.hpp"

#include "diag/diag.hpp"

namespace vh::agents {

std::string InterimAgentFramework::execute_agent_goal(const shell::AppHandle& /*app*/,
                                                      const std::string& goal,
                                                      const database::SharedDatabase& /*db*/) {
    diag::out("AgentFramework: Goal received: '" + goal + "'");
    return {};
}

}  // namespace vh::agents
