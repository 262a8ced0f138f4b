#pragma once
// The Downloads organizer: sorts the loose files at the top of a folder into six category
// folders by extension, never replacing a file and deleting a source only after a complete
// copy, then checks that nothing unexpected was left at the top.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agents/agent_services.hpp"
#include "agents/agent_steps.hpp"
#include "shell/app_handle.hpp"

namespace vh::agents::automation_agent {

inline constexpr std::string_view kNoHomeFolder = "No home folder: set HOME or VH_HOME_FALLBACK";

// The folders the organizer may sort.
struct OrganizerFolders {
    std::optional<std::filesystem::path> downloads;  // <home>/Downloads
    std::optional<std::filesystem::path> default_folder;
};

struct AutomationAgent {
    static void update_ui(const shell::AppHandle& app, const std::string& goal,
                          const std::vector<planner::Step>& steps);
    // A goal holding "downloads" sorts <home>/Downloads, any other the default folder; the
    // moves go through the platform's file moves. Success "Folder organized successfully!
    // Sorted <n> files in <folder>."; failure "Verification failed: <n> unorganized files
    // remaining in root.", or kNoHomeFolder when the folder needs a home there is none of.
    static AgentOutcome run(const shell::AppHandle& app, const std::string& goal,
                            const OrganizerFolders& folders);
};

// The category folder for a file name: Documents, Images, Archives, Installers, Code or Other,
// by the lower-cased text after the name's last dot (none for a name without a dot or whose
// only dot leads).
std::string_view category_of(std::string_view file_name);

}  // namespace vh::agents::automation_agent
