#include "agents/system_agent.hpp"

#include <array>
#include <memory>
#include <utility>

#include "planner/python_program.hpp"
#include "planner/task_executor.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace vh::agents::system_agent {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kTools = {{
    {"python", planner::kPython},
    {"rust", "rustc"},
    {"node", "node"},
    {"flutter", "flutter"},
}};

// The version text, or the detail of why there is none. The tool runs as a program of its own
// (argv, no shell), with the plan commands' time limit; the agent's stop ends it at once.
Result<std::string> ask_version(const shell::AppHandle& app, std::string_view tool,
                                std::stop_token stop) {
    const std::shared_ptr<platform::ProcessRunner>& runner = app.platform().process_runner;
    if (!runner) return err(std::string(kNoProcessRunner));
    platform::ProcessSpec job{.program = std::string(tool), .args = {"--version"}};
    job.timeout = planner::kCommandTimeLimit;
    job.stop = std::move(stop);
    Result<platform::ProcessOutput> output = runner->run(job);
    if (!output) return err(output.error());
    if (output->exit_code == 0) return text::trim(text::utf8_lossy(output->out));
    return err(text::trim(text::utf8_lossy(output->err)));
}

}  // namespace

std::string_view version_tool(std::string_view lower_goal, const platform::Env* env) {
    for (const auto& [word, tool] : kTools) {
        if (lower_goal.find(word) == std::string_view::npos) continue;
        return tool == planner::kPython ? planner::python_program(env) : tool;
    }
    return "git";
}

void SystemAgent::update_ui(const shell::AppHandle& app, const std::string& goal,
                            const std::vector<planner::Step>& steps) {
    emit_agent_steps(app, goal, steps);
}

AgentOutcome SystemAgent::run(const shell::AppHandle& app, const std::string& goal,
                              std::stop_token stop) {
    AgentRun run(app, goal, "SystemAgent: Starting environment check/setup goal: '" + goal + "'",
                 {{"Check Pre-requisites", "Verify if required compiler/runtime is installed"},
                  {"Verify Environment Version",
                   "Run version check commands to verify PATH availability"}},
                 &SystemAgent::update_ui, std::move(stop));
    if (!run.running(0)) return run.stopped();
    Result<std::string> version =
        ask_version(app, version_tool(lower_goal(goal), app.platform().env.get()),
                    run.stop_token());
    if (run.stop_requested()) return run.stopped();
    if (version) {
        run.completed(0, "Found: " + *version);
    } else {
        run.failed(0, "Dependency not found or error occurred: " + version.error());
    }
    if (!run.running(1)) return run.stopped();
    if (!version) {
        run.failed(1);
        return err("Pre-requisite missing: " + version.error());
    }
    run.completed(1);
    return "Environment setup check completed: " + *version + ".";
}

}  // namespace vh::agents::system_agent
