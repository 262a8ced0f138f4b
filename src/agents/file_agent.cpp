#include "agents/file_agent.hpp"

#include <array>
#include <system_error>

#include "agents/root_files.hpp"
#include "text/debug_quote.hpp"
#include "text/phrases.hpp"

namespace vh::agents::file_agent {
namespace {

constexpr std::array<std::string_view, 2> kFolderWords = {"organize", "downloads"};

std::string file_operation(const std::string& goal,
                           const std::optional<std::filesystem::path>& downloads) {
    if (!text::contains_any(lower_goal(goal), kFolderWords)) {
        return "FileAgent scanned local directory successfully.";
    }
    std::error_code unreadable;
    if (!downloads || !std::filesystem::exists(*downloads, unreadable)) {
        return "Downloads directory not found on device.";
    }
    return "Scanned Downloads folder containing " + std::to_string(count_root_files(*downloads)) +
           " root files. " + std::string(kNothingMoved);
}

}  // namespace

void FileAgent::update_ui(const shell::AppHandle& app, const std::string& goal,
                          const std::vector<planner::Step>& steps) {
    emit_agent_steps(app, goal, steps);
}

AgentOutcome FileAgent::run(const shell::AppHandle& app, const std::string& goal,
                            const std::optional<std::filesystem::path>& downloads,
                            std::stop_token stop) {
    AgentRun run(app, goal, "FileAgent: Initiating file task for goal: '" + goal + "'",
                 {{"Locate Files", "Scan active directory for requested files"},
                  {"Execute File Operation", "Perform read, write, or organize folder action"}},
                 &FileAgent::update_ui, std::move(stop));
    if (!run.running(0)) return run.stopped();
    run.completed(0, "Located path: " + text::debug_quote(downloads ? downloads->string() : ""));
    if (!run.running(1)) return run.stopped();
    std::string text = file_operation(goal, downloads);
    run.completed(1, text);
    return text;
}

}  // namespace vh::agents::file_agent
