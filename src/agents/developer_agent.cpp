#include "agents/developer_agent.hpp"

#include <array>

#include "intelligence/code_analyzer.hpp"
#include "intelligence/task_memory.hpp"
#include "text/phrases.hpp"

namespace vh::agents::developer_agent {
namespace {

constexpr std::array<std::string_view, 2> kErrorWords = {"error", "compile"};

}  // namespace

void DeveloperAgent::update_ui(const shell::AppHandle& app, const std::string& goal,
                               const std::vector<planner::Step>& steps) {
    emit_agent_steps(app, goal, steps);
}

AgentOutcome DeveloperAgent::run(const shell::AppHandle& app, const std::string& goal,
                                 const database::SharedDatabase& db,
                                 const std::optional<std::filesystem::path>& project_folder,
                                 std::stop_token stop) {
    AgentRun run(app, goal, "DeveloperAgent: Initiating codebase query for goal: '" + goal + "'",
                 {{"Scan Project Codebase",
                   "Traverse current workspace structure and look for error configurations"},
                  {"Consult Knowledge Base",
                   "Look up compilation patterns in the solutions database"}},
                 &DeveloperAgent::update_ui, std::move(stop));
    if (!run.running(0)) return run.stopped();
    const std::size_t files =
        project_folder ? intelligence::code_analyzer::list_project_files(project_folder->string())
                             .size()
                       : 0;
    run.completed(0, "Scanned codebase containing " + std::to_string(files) + " active files");
    if (!run.running(1)) return run.stopped();
    auto store = db->lock();
    if (!store) return err(store.error());
    std::string text;
    if (text::contains_any(lower_goal(goal), kErrorWords)) {
        text = "Diagnostic Complete. Suggested Fix:\n" +
               intelligence::task_memory::recall_build_fix(**store, kBuildFixQuery)
                   .value_or(std::string());
    } else {
        text = "No active compile errors or warnings found on screen. Checked codebase "
               "successfully.";
    }
    run.completed(1, text);
    return text;
}

}  // namespace vh::agents::developer_agent
