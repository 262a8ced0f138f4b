#include "agents/system_agent.hpp"

#include <array>
#include <utility>
#include <variant>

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

// The version text, or the detail of why there is none.
Result<std::string> ask_version(const shell::AppHandle& app, std::string_view tool) {
    const platform::CommandOutcome outcome =
        planner::run_on(app.platform().command_shell, std::string(tool) + " --version",
                        planner::kCommandTimeLimit);
    if (const auto* failed = std::get_if<platform::CommandStartFailed>(&outcome)) {
        return err(failed->text);
    }
    if (const auto* late = std::get_if<platform::CommandTimedOut>(&outcome)) {
        return err(planner::timed_out_tail(late->seconds));
    }
    const platform::ProcessOutput& output = std::get<platform::CommandFinished>(outcome).output;
    if (output.exit_code == 0) return text::trim(text::utf8_lossy(output.out));
    return err(text::trim(text::utf8_lossy(output.err)));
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

AgentOutcome SystemAgent::run(const shell::AppHandle& app, const std::string& goal) {
    AgentRun run(app, goal, "SystemAgent: Starting environment check/setup goal: '" + goal + "'",
                 {{"Check Pre-requisites", "Verify if required compiler/runtime is installed"},
                  {"Verify Environment Version",
                   "Run version check commands to verify PATH availability"}},
                 &SystemAgent::update_ui);
    run.running(0);
    Result<std::string> version =
        ask_version(app, version_tool(lower_goal(goal), app.platform().env.get()));
    if (version) {
        run.completed(0, "Found: " + *version);
    } else {
        run.failed(0, "Dependency not found or error occurred: " + version.error());
    }
    run.running(1);
    if (!version) {
        run.failed(1);
        return err("Pre-requisite missing: " + version.error());
    }
    run.completed(1);
    return "Environment setup check completed: " + *version + ".";
}

}  // namespace vh::agents::system_agent
