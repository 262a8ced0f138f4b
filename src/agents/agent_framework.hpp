#pragma once
// The agent swarm as the command pipeline reaches it: one goal text in, the agents' report out.
// An interface so the pipeline can be tested with a recording fake; the program's own only
// acknowledges the goal until the agents are written.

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
    // Runs the goal to its end; blocks the calling worker. One line per agent that ran.
    virtual std::string execute_agent_goal(const shell::AppHandle& app, const std::string& goal,
                                           const database::SharedDatabase& db) = 0;
};

// Prints "AgentFramework: Goal received: '{}'" and reports nothing.
class InterimAgentFramework final : public AgentFramework {
public:
    std::string execute_agent_goal(const shell::AppHandle& app, const std::string& goal,
                                   const database::SharedDatabase& db) override;
};

}  // namespace vh::agents
