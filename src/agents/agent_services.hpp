#pragma once
// What the agents use besides the application's platform (its environment, file moves, process
// runner and launcher): the task registry, the language models, the tab clean-up and the
// folders they work in, resolved once when the program's services are made.

#include <filesystem>
#include <memory>
#include <optional>

#include "control/task_manager.hpp"
#include "intelligence/language_model.hpp"
#include "platform/platform.hpp"
#include "plugin/browser_services.hpp"

namespace vh::agents {

inline constexpr std::string_view kResearchDirVariable = "VH_RESEARCH_DIR";
inline constexpr std::string_view kHomeFallbackVariable = "VH_HOME_FALLBACK";

struct AgentServices {
    // Where the organizer registers its moves, so they can be paused, cancelled and undone.
    std::shared_ptr<control::TaskManager> tasks;
    // Null: the research agent keeps its built-in texts.
    std::shared_ptr<const intelligence::LanguageModelFactory> language_models;
    // The browser plug-in's binding, so both close tabs through one service.
    plugin::TabCleaner tab_cleaner = plugin::default_tab_cleaner();
    // The user's home: $USERPROFILE, else $HOME, else $VH_HOME_FALLBACK (each only when
    // absolute); none when no variable gives one.
    std::optional<std::filesystem::path> home;
    // Where the research report goes: $VH_RESEARCH_DIR, else the home.
    std::optional<std::filesystem::path> report_folder;
    // The project the developer agent counts: $VH_PROJECT_DIR; none by default.
    std::optional<std::filesystem::path> project_folder;
    // Where the research agent's recovery folder is made (empty: it cannot be made).
    std::filesystem::path temp_base;

    // <home>/Downloads, or none without a home.
    std::optional<std::filesystem::path> downloads() const;
};

// Every folder read from the platform's environment (none without one); the temp base is the
// system's temporary folder (TMPDIR honoured); the tab clean-up refuses until it is bound.
AgentServices make_agent_services(const platform::Platform& platform,
                                  std::shared_ptr<const intelligence::LanguageModelFactory> models,
                                  std::shared_ptr<control::TaskManager> tasks);

}  // namespace vh::agents
