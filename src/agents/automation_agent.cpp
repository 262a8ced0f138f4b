#include "agents/automation_agent.hpp"

#include <array>
#include <system_error>
#include <utility>

#include "agents/root_files.hpp"
#include "control/task_cancellation.hpp"
#include "control/task_files.hpp"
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
    std::size_t locked = 0;   // could be neither renamed nor copied
    std::size_t clashes = 0;  // the name is taken in the category folder

    std::size_t skipped() const { return locked + clashes; }
    std::string text() const {
        return "Moved " + std::to_string(moved) + " files (skipped " + std::to_string(locked) +
               " locked/in-use, " + std::to_string(clashes) + " name clashes)";
    }
};

void print_line(const std::string& line) { print_spaced("AutomationAgent: " + line); }

// Moves one file into its category folder as work of the task, or counts why it stays. A move
// refused because the task was cancelled counts nothing: the run ends at its next pause point.
void sort_file(control::TaskManager& tasks, const std::shared_ptr<platform::FileMoves>& moves,
               const fs::path& file, const fs::path& target, Tally& tally) {
    const fs::path destination =
        target / std::string(category_of(file.filename().string())) / file.filename();
    const auto clash = [&] {
        print_line("Skipped " + file.string() + ": " + destination.string() + " already exists");
        ++tally.clashes;
    };
    if (control::exists_here(destination)) {
        clash();
        return;
    }
    const Result<void> moved =
        moves ? control::move_for_task(tasks, moves, kOrganizerTaskId, file, destination,
                                       control::CopyFallback::Yes)
              : err(std::string("no file moves"));
    if (moved) {
        ++tally.moved;
    } else if (tasks.is_cancelled(kOrganizerTaskId)) {
        return;
    } else if (control::exists_here(destination)) {
        clash();  // taken while the file was on its way
    } else {
        print_line("Failed to move locked file: " + file.string());
        ++tally.locked;
    }
}

// The end of a run that was told to stop, or whose task was cancelled: the task is Cancelled and
// rolled back here (whoever cancelled it may have rolled it back already; a move that finished
// after that goes back now).
AgentOutcome end_stopped(AgentRun& run, control::TaskManager& tasks) {
    print_line("Stopped; putting the moved files back.");
    tasks.update_status(kOrganizerTaskId, control::TaskStatus::Cancelled);
    const Result<void> back = control::rollback_task(tasks, kOrganizerTaskId);
    return run.stopped(back ? std::string() : back.error());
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
                                  const OrganizerServices& services, std::stop_token stop) {
    AgentRun run(app, goal,
                 "AutomationAgent: Starting folder organization for goal: '" + goal + "'",
                 {{"Locate and Scan Folder", "Scan the Downloads directory for unorganized files"},
                  {"Create Category Folders",
                   "Create Documents, Images, Archives, Installers, and Code subdirectories"},
                  {"Sort and Relocate Files", "Move files into their respective category directories"},
                  {"Verify Structure", "Confirm that files were successfully relocated"}},
                 &AutomationAgent::update_ui, std::move(stop));
    if (!run.running(0)) return run.stopped();
    if (!services.downloads) {
        run.failed(0);
        return err(std::string(kNoHomeFolder));
    }
    control::TaskManager& tasks = *services.tasks;
    if (!tasks.try_register_task(kOrganizerTaskId, kOrganizerTaskName, control::Priority::P2, 0)) {
        run.failed(0, std::string(kOrganizerBusy));
        return err(std::string(kOrganizerBusy));
    }
    // The agent's stop cancels its task, which also wakes a paused run.
    const std::stop_callback cancel_task(run.stop_token(), [&tasks] {
        tasks.update_status(kOrganizerTaskId, control::TaskStatus::Cancelled);
    });

    const fs::path& target = *services.downloads;
    (void)control::make_folder_for_task(tasks, kOrganizerTaskId, target);
    const std::vector<fs::path> files = list_root_files(target);
    tasks.update_progress(kOrganizerTaskId, 0, files.size());
    print_line("Scanned " + std::to_string(files.size()) + " file(s) in " + target.string());
    run.completed(0);

    if (!run.running(1)) return end_stopped(run, tasks);
    for (const Category& category : categories()) {
        (void)control::make_folder_for_task(tasks, kOrganizerTaskId,
                                            target / std::string(category.folder));
    }
    run.completed(1);

    if (!run.running(2)) return end_stopped(run, tasks);
    Tally tally;
    const std::shared_ptr<platform::FileMoves>& moves = app.platform().files;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!control::pause_point(tasks, kOrganizerTaskId)) return end_stopped(run, tasks);
        tasks.update_progress(kOrganizerTaskId, i + 1, files.size());
        sort_file(tasks, moves, files[i], target, tally);
    }
    // A cancel during the last move must not end as a finished run.
    if (!control::pause_point(tasks, kOrganizerTaskId)) return end_stopped(run, tasks);
    run.completed(2, tally.text());

    if (!run.running(3)) return end_stopped(run, tasks);
    const std::size_t remaining = count_root_files(target);
    if (remaining > tally.skipped()) {
        run.failed(3);
        tasks.update_status(kOrganizerTaskId, control::TaskStatus::Failed);
        return err("Verification failed: " + std::to_string(remaining) +
                   " unorganized files remaining in root.");
    }
    run.completed(3);
    tasks.update_status(kOrganizerTaskId, control::TaskStatus::Completed);
    return "Folder organized successfully! Sorted " + std::to_string(tally.moved) + " files in " +
           target.string() + ".";
}

}  // namespace vh::agents::automation_agent
