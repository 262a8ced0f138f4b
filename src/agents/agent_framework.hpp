#pragma once
// The agent swarm as the command pipeline reaches it: one goal text in, the agents' report out,
// and one call that stops every run under way. An interface so the pipeline can be tested with
// a recording fake; the program's own runs the swarm coordinator over the program's agents.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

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
    // Stops every run under way (the emergency stop, "stop" and "cancel", the program's exit):
    // each agent ends at its next check, abandoning a model call and ending a child program at
    // once, and its line says "Stopped". Returns how many agents were still working; 0 when
    // nothing ran (or a stop reached the runs already). Never waits for the agents.
    virtual std::size_t stop_all_agents() = 0;
};

struct AgentServices;  // agents/agent_services.hpp
struct AgentTable;     // agents/agent_manager.hpp
class SwarmRuns;       // agents/swarm_runs.hpp

// The swarm over the program's agents (program_agent_table).
class ProgramAgentFramework final : public AgentFramework {
public:
    explicit ProgramAgentFramework(AgentServices services);
    std::string execute_agent_goal(const shell::AppHandle& app, const std::string& goal,
                                   const database::SharedDatabase& db) override;
    std::size_t stop_all_agents() override;

private:
    std::shared_ptr<const AgentTable> table_;
    std::shared_ptr<SwarmRuns> runs_;
};

}  // namespace vh::agents
