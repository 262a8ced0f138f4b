#pragma once
// The browser agent: the duplicate-tab clean-up, or a video-site search opened in the default
// browser. Its outcome is always a success.

#include <stop_token>
#include <string>
#include <vector>

#include "agents/agent_steps.hpp"
#include "plugin/browser_services.hpp"
#include "shell/app_handle.hpp"

namespace vh::agents::browser_agent {

struct BrowserAgent {
    static void update_ui(const shell::AppHandle& app, const std::string& goal,
                          const std::vector<planner::Step>& steps);
    // "close", "duplicate" or "clean" runs the clean-up (its sentence or its error text is the
    // outcome); else "youtube" opens the search for "Rust tutorials" (with "rust") or "coding
    // references" through the platform's launcher; else a fixed sentence. A stop ends the run
    // before its next step, so nothing is opened or closed after it.
    static AgentOutcome run(const shell::AppHandle& app, const std::string& goal,
                            const plugin::TabCleaner& tab_cleaner, std::stop_token stop = {});
};

}  // namespace vh::agents::browser_agent
