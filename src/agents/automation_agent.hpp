#pragma once
// The Downloads organizer: sorts the loose files at the top of the user's Downloads folder into
// six category folders by extension, then checks that nothing unexpected was left at the top.
// It runs as the registered task "organize_downloads" ("Organize Downloads Folder", P2, one step
// per file), so it can be paused, cancelled and undone like the Downloads clean-up: every move
// and every folder it makes is registered with its undo (control/task_files.hpp), a file never
// replaces another, and a source is deleted only after a complete copy. Only one organizer runs
// at a time.
//
// A stop of the agent, a cancel of its task and the emergency stop end the run at its next
// pause point (before each file, and once more after the last one); the run then sets its task
// Cancelled and rolls it back itself, so every file it moved goes back, the folders it made go
// again when empty, and the outcome is stopped_outcome (with the rollback's failures, when a
// file could not go back). A finished run keeps its undo actions on its task, for an undo later.

#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "agents/agent_steps.hpp"
#include "control/task_manager.hpp"
#include "shell/app_handle.hpp"

namespace vh::agents::automation_agent {

inline constexpr std::string_view kNoHomeFolder = "No home folder: set HOME or VH_HOME_FALLBACK";
inline constexpr std::string_view kOrganizerTaskId = "organize_downloads";
inline constexpr std::string_view kOrganizerTaskName = "Organize Downloads Folder";
inline constexpr std::string_view kOrganizerBusy = "The Downloads organizer is already running.";

// What the organizer works with besides the application's file moves.
struct OrganizerServices {
    std::optional<std::filesystem::path> downloads;  // <home>/Downloads; none without a home
    std::shared_ptr<control::TaskManager> tasks;      // set: where its moves are registered
};

struct AutomationAgent {
    static void update_ui(const shell::AppHandle& app, const std::string& goal,
                          const std::vector<planner::Step>& steps);
    // Sorts <home>/Downloads through the platform's file moves. Step 3 reads "Moved <n> files
    // (skipped <n> locked/in-use, <n> name clashes)": a file whose name is taken in its category
    // folder stays where it is and is a name clash; one that can neither be renamed nor copied
    // is locked/in-use. Success "Folder organized successfully! Sorted <n> files in <folder>.";
    // failure "Verification failed: <n> unorganized files remaining in root.", kNoHomeFolder
    // without a home, or kOrganizerBusy while another run's task is active.
    static AgentOutcome run(const shell::AppHandle& app, const std::string& goal,
                            const OrganizerServices& services, std::stop_token stop = {});
};

// The category folder for a file name: Documents, Images, Archives, Installers, Code or Other,
// by the lower-cased text after the name's last dot (none for a name without a dot or whose
// only dot leads).
std::string_view category_of(std::string_view file_name);

}  // namespace vh::agents::automation_agent
