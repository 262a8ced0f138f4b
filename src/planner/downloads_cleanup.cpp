#include "planner/downloads_cleanup.hpp"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "control/task_cancellation.hpp"
#include "control/task_files.hpp"
#include "diag/diag.hpp"
#include "planner/goal_execution_engine.hpp"
#include "platform/system.hpp"
#include "text/debug_quote.hpp"
#include "text/numbers.hpp"
#include "text/phrases.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace vh::planner {
namespace fs = std::filesystem;
namespace {

struct Category {
    std::string_view folder;
    std::array<std::string_view, 8> extensions;  // empty fillers never match
};

constexpr std::array<Category, 6> kCategories = {{
    {"Documents", {"pdf", "doc", "docx", "txt", "xls", "xlsx", "ppt", "pptx"}},
    {"Images", {"jpg", "jpeg", "png", "gif", "bmp", "svg"}},
    {"Audio", {"mp3", "wav", "ogg", "flac"}},
    {"Videos", {"mp4", "mkv", "avi", "mov", "wmv"}},
    {"Archives", {"zip", "rar", "7z", "tar", "gz"}},
    {"Installers", {"exe", "msi", "apk"}},
}};

struct Listed {
    fs::path path;
    fs::file_time_type modified;
};

// The folder's entries, oldest first (modification time, then name bytes); an entry whose time
// cannot be read counts as the oldest. Empty when the folder cannot be listed; the listing
// stops at an entry that cannot be read.
std::vector<fs::path> entries_oldest_first(const fs::path& folder) {
    std::vector<Listed> listed;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code time_ec;
        fs::file_time_type modified = it->last_write_time(time_ec);
        if (time_ec) modified = fs::file_time_type::min();
        listed.push_back({it->path(), modified});
    }
    std::sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
        if (a.modified != b.modified) return a.modified < b.modified;
        return a.path.filename().native() < b.path.filename().native();
    });
    std::vector<fs::path> paths;
    paths.reserve(listed.size());
    for (Listed& entry : listed) paths.push_back(std::move(entry.path));
    return paths;
}

// The file name as text; empty when it is not valid UTF-8.
std::string name_text(const fs::path& path) {
    std::string raw = path.filename().native();
    return text::is_valid_utf8(raw) ? raw : std::string();
}

bool is_skipped_name(std::string_view name) {
    return name == "desktop.ini" || name.starts_with(kArchiveFolder);
}

// Files examined and kept as originals, by size: a newer file is a duplicate when an earlier
// one of its size has its name, or the name with its copy markers removed.
class DuplicateIndex {
public:
    bool is_duplicate(std::uint64_t size, const std::string& name) const {
        const auto bucket = names_.find(size);
        if (bucket == names_.end()) return false;
        if (bucket->second.contains(name)) return true;
        return name.find(" (") != std::string::npos &&
               bucket->second.contains(strip_copy_markers(name));
    }
    void add(std::uint64_t size, std::string name) { names_[size].insert(std::move(name)); }

private:
    std::unordered_map<std::uint64_t, std::unordered_set<std::string>> names_;
};

// One entry of a report list. A file name's control characters (a line feed, say) are escaped,
// so a name can never end its entry or start another line of the report.
std::string list_line(std::string_view entry) {
    return "- " + text::escape_controls(entry) + "\n";
}

}  // namespace

std::optional<std::string_view> cleanup_category(std::string_view file_name) {
    const std::size_t dot = file_name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    const std::string extension = text::to_lower(file_name.substr(dot + 1));
    if (extension.empty()) return std::nullopt;
    for (const Category& category : kCategories) {
        if (std::find(category.extensions.begin(), category.extensions.end(), extension) !=
            category.extensions.end()) {
            return category.folder;
        }
    }
    return std::nullopt;
}

std::string strip_copy_markers(std::string_view name) {
    return text::replace_all(text::replace_all(name, " (1)", ""), " (2)", "");
}

std::string cleanup_report(const CleanupTally& tally) {
    std::string report = "# Downloads Folder Clean Up Report\n\n";
    report += "* **Files Scanned:** " + std::to_string(tally.files_scanned) + "\n";
    report += "* **Duplicates Moved:** " + std::to_string(tally.duplicates_moved) + "\n";
    report += "* **Space Saved:** " +
              text::format_fixed2(static_cast<double>(tally.space_saved) / 1048576.0) + " MB\n";
    report += "* **Files Organized:** " + std::to_string(tally.files_organized) + "\n\n";
    if (!tally.archived.empty()) {
        report += "### Duplicate Files Archived:\n";
        for (const std::string& name : tally.archived) report += list_line(name);
        report += "\n";
    }
    if (!tally.organized.empty()) {
        report += "### Organized Files:\n";
        for (const std::string& entry : tally.organized) report += list_line(entry);
    }
    return report;
}

Result<std::string> GoalExecutionEngine::clean_downloads_workflow(
    const database::SharedDatabase& db) const {
    control::TaskManager& tasks = *services_.tasks;
    diag::out("GoalExecutionEngine: Launching Downloads folder cleanup workflow.");
    if (!tasks.try_register_task(kCleanupTaskId, kCleanupTaskName, control::Priority::P2, 100)) {
        return err(std::string(kCleanupBusy));
    }

    std::optional<fs::path> home;
    if (services_.env) {
        home = platform::home_folder(
            *services_.env, platform::absolute_dir_variable(*services_.env, "VH_HOME_FALLBACK"));
    }
    std::error_code ec;
    const fs::path downloads = home ? *home / "Downloads" : fs::path();
    // Whether the folder's own entry can be looked at; a link to it is followed later.
    if (!home || !fs::exists(fs::symlink_status(downloads, ec))) {
        tasks.update_status(kCleanupTaskId, control::TaskStatus::Failed);
        return err(std::string(kDownloadsNotFound));
    }

    const fs::path archive = downloads / kArchiveFolder;

    const auto cancelled = [&tasks](const std::string& error) -> Result<std::string> {
        diag::out("clean_downloads_workflow cancelled mid-run: " + error);
        tasks.update_status(kCleanupTaskId, control::TaskStatus::Cancelled);
        // A move that finished after the canceller's rollback left its undo on the task.
        (void)control::rollback_task(tasks, kCleanupTaskId);
        return err(error);
    };
    // The folder is made for the task on first use (its undo removes it again when empty), then
    // the file is moved into it.
    const auto move = [this, &tasks](const fs::path& folder, const std::string& name,
                                     const fs::path& from) {
        (void)control::make_folder_for_task(tasks, kCleanupTaskId, folder);  // the move tells
        return control::safe_rename(tasks, services_.files, kCleanupTaskId, from, folder / name)
            .has_value();
    };

    CleanupTally tally;
    DuplicateIndex originals;
    const std::vector<fs::path> entries = entries_oldest_first(downloads);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (auto passed = control::pause_point(tasks, kCleanupTaskId); !passed) {
            return cancelled(passed.error());
        }
        tasks.update_progress(kCleanupTaskId, i + 1, entries.size());
        const fs::path& path = entries[i];
        if (!fs::is_regular_file(path, ec)) continue;
        std::string name = name_text(path);
        if (is_skipped_name(name)) continue;

        ++tally.files_scanned;
        std::uint64_t size = fs::file_size(path, ec);
        if (ec) size = 0;

        if (originals.is_duplicate(size, name)) {
            if (move(archive, name, path)) {
                ++tally.duplicates_moved;
                tally.space_saved += size;
                tally.archived.push_back(std::move(name));
            }
            continue;
        }
        if (const auto category = cleanup_category(name)) {
            if (move(downloads / *category, name, path)) {
                ++tally.files_organized;
                tally.organized.push_back("Moved " + name + " -> " + std::string(*category));
            }
        }
        originals.add(size, std::move(name));
    }
    // A cancel during the last move must not end as a completed run.
    if (auto passed = control::pause_point(tasks, kCleanupTaskId); !passed) {
        return cancelled(passed.error());
    }

    std::string report = cleanup_report(tally);
    record_goal_outcome(db, kCleanupTaskName, true, report, "downloads_cleanup");
    tasks.update_status(kCleanupTaskId, control::TaskStatus::Completed);
    return report;
}

}  // namespace vh::planner
