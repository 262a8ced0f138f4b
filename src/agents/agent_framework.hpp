#pragma once
// The agent swarm as the command pipeline reaches it: one goal text in, the agents' report out.
// An interface so the pipeline can be tested with a recording fake; the program's own runs the
// swarm coordinator over the program's agents.

#include <string>
#include <string_view>

#include <memory>

#include "database/db.hpp"
#include "shell/app_handle.hpp"

namespace vh::agents {

// The word that names the desktop-application framework whose projects the developer agent
// sets up; it is a planning keyword of the command pipeline and of the rule planner.
inline constexpr std::string_view kDesktopShellKeyword = "webview";

class AgentFramework {
public:
    virtual ~AgentFramework() = default;
    // Runs the goal to its end; blocks the calling thread. One line per agent that ran.
    virtual std::string execute_agent_goal(const shell::AppHandle& app, const std::string& goal,
                                           const database::SharedDatabase& db) = 0;
};

struct AgentServices;  // agents/agent_services.hpp
struct AgentTable;     // agents/agent_manager.hpp

// The swarm over the program's agents (program_agent_table).
class ProgramAgentFramework final : public AgentFramework {
public:
    explicit ProgramAgentFramework(AgentServices services);
    std::string execute_agent_goal(const shell::AppHandle& app, const std::string& goal,
                                   const database::SharedDatabase& db) override;

private:
    std::shared_ptr<const AgentTable> table_;
};

}  // namespace vh::agents
