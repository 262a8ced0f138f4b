#include "agents/automation_agent.hpp"

#include <array>
#include <system_error>
#include <utility>

#include "agents/root_files.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace vh::agents::automation_agent {
namespace {

namespace fs = std::filesystem;

struct Category {
    std::string_view folder;
    std::vector<std::string_view> extensions;
};

// In the order the folders are made; the last one takes every other file.
const std::array<Category, 6>& categories() {
    static const std::array<Category, 6> table = {{
        {"Documents", {"pdf", "doc", "docx", "txt", "xlsx", "pptx", "csv", "md"}},
        {"Images", {"png", "jpg", "jpeg", "gif", "svg", "webp", "ico"}},
        {"Archives", {"zip", "rar", "7z", "tar", "gz"}},
        {"Installers", {"exe", "msi"}},
        {"Code", {"rs", "py", "js", "html", "css", "json", "toml", "cpp", "go", "java", "h"}},
        {"Other", {}},
    }};
    return table;
}

struct Tally {
    std::size_t moved = 0;
    std::size_t skipped = 0;
};

void print_line(const std::string& line) { print_spaced("AutomationAgent: " + line); }

// Moves one file into its category folder, or leaves it where it is.
void sort_file(platform::FileMoves* moves, const fs::path& file, const fs::path& target,
               Tally& tally) {
    const fs::path destination =
        target / std::string(category_of(file.filename().string())) / file.filename();
    std::error_code unreadable;
    if (fs::exists(fs::symlink_status(destination, unreadable))) {
        print_line("Skipped " + file.string() + ": " + destination.string() + " already exists");
        ++tally.skipped;
        return;
    }
    if (moves != nullptr && moves->rename_no_replace(file, destination)) {
        ++tally.moved;
        return;
    }
    if (moves == nullptr || !moves->copy_no_replace(file, destination)) {
        print_line("Failed to move locked file: " + file.string());
        ++tally.skipped;
        return;
    }
    // A source that will not go stays beside its copy; the check at the end reports it.
    (void)moves->remove_file(file);
    ++tally.moved;
}

}  // namespace

std::string_view category_of(std::string_view file_name) {
    const std::size_t dot = file_name.rfind('.');
    if (dot != std::string_view::npos && dot != 0) {
        const std::string_view raw = file_name.substr(dot + 1);
        const std::string extension = text::is_valid_utf8(raw) ? text::to_lower(raw) : "";
        for (const Category& category : categories()) {
            for (const std::string_view known : category.extensions) {
                if (extension == known) return category.folder;
            }
        }
    }
    return categories().back().folder;
}

void AutomationAgent::update_ui(const shell::AppHandle& app, const std::string& goal,
                                const std::vector<planner::Step>& steps) {
    emit_agent_steps(app, goal, steps);
}

AgentOutcome AutomationAgent::run(const shell::AppHandle& app, const std::string& goal,
                                  const OrganizerFolders& folders) {
    AgentRun run(app, goal,
                 "AutomationAgent: Starting folder organization for goal: '" + goal + "'",
                 {{"Locate and Scan Folder", "Scan the Downloads directory for unorganized files"},
                  {"Create Category Folders",
                   "Create Documents, Images, Archives, Installers, and Code subdirectories"},
                  {"Sort and Relocate Files", "Move files into their respective category directories"},
                  {"Verify Structure", "Confirm that files were successfully relocated"}},
                 &AutomationAgent::update_ui);
    run.running(0);
    const std::optional<fs::path>& chosen = lower_goal(goal).find("downloads") != std::string::npos
                                                ? folders.downloads
                                                : folders.default_folder;
    if (!chosen) {
        run.failed(0);
        return err(std::string(kNoHomeFolder));
    }
    const fs::path& target = *chosen;
    std::error_code ignored;
    fs::create_directories(target, ignored);
    const std::vector<fs::path> files = list_root_files(target);
    print_line("Scanned " + std::to_string(files.size()) + " file(s) in " + target.string());
    run.completed(0);

    run.running(1);
    for (const Category& category : categories()) {
        fs::create_directories(target / std::string(category.folder), ignored);
    }
    run.completed(1);

    run.running(2);
    Tally tally;
    platform::FileMoves* moves = app.platform().files.get();
    for (const fs::path& file : files) sort_file(moves, file, target, tally);
    run.completed(2, "Moved " + std::to_string(tally.moved) + " files (skipped " +
                         std::to_string(tally.skipped) + " locked/in-use)");

    run.running(3);
    const std::size_t remaining = count_root_files(target);
    if (remaining > tally.skipped) {
        run.failed(3);
        return err("Verification failed: " + std::to_string(remaining) +
                   " unorganized files remaining in root.");
    }
    run.completed(3);
    return "Folder organized successfully! Sorted " + std::to_string(tally.moved) + " files in " +
           target.string() + ".";
}

}  // namespace vh::agents::automation_agent
