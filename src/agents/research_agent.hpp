#pragma once
// The research agent: a markdown comparison report for the goal's topic, from two language-model
// passes (a short research answer, then its synthesis) or the built-in texts, written to the
// report folder (or, failing that, to a fresh private folder under the temp base) and checked.

#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "agents/agent_steps.hpp"
#include "database/db.hpp"
#include "intelligence/language_model.hpp"
#include "shell/app_handle.hpp"

namespace vh::agents::research_agent {

inline constexpr std::string_view kReportFileName = "gui_research.md";
inline constexpr std::string_view kTopicQuery =
    "Best Rust GUI frameworks in 2026: egui, Iced, Dioxus, Slint";
// A report of this size or less fails the check.
inline constexpr std::uintmax_t kMinReportBytes = 100;

struct ResearchPlaces {
    std::optional<std::filesystem::path> report_folder;  // none: straight to the recovery write
    std::filesystem::path temp_base;
};

struct ResearchAgent {
    static void update_ui(const shell::AppHandle& app, const std::string& goal,
                          const std::vector<planner::Step>& steps);
    // Success "Research completed successfully. Report written to <file>"; failure "Research
    // agent failed to verify report integrity.", or the lock's text for a poisoned store. A stop
    // abandons a model call under way and ends the run before its next step; nothing is
    // written after it.
    static AgentOutcome run(const shell::AppHandle& app, const std::string& goal,
                            const database::SharedDatabase& db,
                            const std::shared_ptr<const intelligence::LanguageModelFactory>& models,
                            const ResearchPlaces& places, std::stop_token stop = {});
};

// The built-in research data for a topic, and the built-in report.
std::string canned_research_data(std::string_view topic);
std::string_view canned_report();

}  // namespace vh::agents::research_agent
