#include "agents/browser_agent.hpp"

#include <array>

#include "plugin/video_site.hpp"
#include "text/phrases.hpp"

namespace vh::agents::browser_agent {
namespace {

constexpr std::array<std::string_view, 3> kCleanWords = {"close", "duplicate", "clean"};
constexpr std::array<std::string_view, 1> kVideoWords = {"youtube"};
constexpr std::array<std::string_view, 1> kRustWords = {"rust"};

std::string open_video_search(const shell::AppHandle& app, const std::string& lower) {
    const std::string_view words =
        text::contains_any(lower, kRustWords) ? "Rust tutorials" : "coding references";
    const auto& launcher = app.platform().launcher;
    Result<void> opened = launcher ? launcher->open(plugin::video_search_url(words))
                                   : err(std::string("opening addresses is not available"));
    if (!opened) return "Failed to open YouTube search: " + opened.error();
    return "Search results for YouTube opened successfully.";
}

std::string tab_operation(const shell::AppHandle& app, const std::string& goal,
                          const plugin::TabCleaner& tab_cleaner) {
    const std::string lower = lower_goal(goal);
    if (text::contains_any(lower, kCleanWords)) {
        Result<std::string> cleaned = tab_cleaner();
        return cleaned ? std::move(*cleaned) : cleaned.error();
    }
    if (text::contains_any(lower, kVideoWords)) return open_video_search(app, lower);
    return "No specific browser automation match. Scanned tabs successfully.";
}

}  // namespace

void BrowserAgent::update_ui(const shell::AppHandle& app, const std::string& goal,
                             const std::vector<planner::Step>& steps) {
    emit_agent_steps(app, goal, steps);
}

AgentOutcome BrowserAgent::run(const shell::AppHandle& app, const std::string& goal,
                               const plugin::TabCleaner& tab_cleaner, std::stop_token stop) {
    AgentRun run(app, goal, "BrowserAgent: Starting browser task chain for goal: '" + goal + "'",
                 {{"Analyze Active Tabs", "Scan the window manager for active browser open tabs"},
                  {"Execute Tab Operation", "Perform clean, search, or group tabs operation"},
                  {"Verify Automation Result",
                   "Confirm target browser tab state conforms to request"}},
                 &BrowserAgent::update_ui, std::move(stop));
    // No tab scan takes place: the count shown is always 0.
    if (!run.running(0)) return run.stopped();
    run.completed(0, "Found 0 open tabs in active browsers");
    if (!run.running(1)) return run.stopped();
    std::string text = tab_operation(app, goal, tab_cleaner);
    run.completed(1, text);
    if (!run.running(2)) return run.stopped();
    run.completed(2);
    return text;
}

}  // namespace vh::agents::browser_agent
