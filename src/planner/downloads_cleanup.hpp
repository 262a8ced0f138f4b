#pragma once
// The Downloads clean-up (GoalExecutionEngine::clean_downloads_workflow): the top level of the
// user's Downloads folder is tidied as the registered task "clean_downloads" ("Clean Downloads
// Folder", P2, 100 steps until the first progress report). Files that look like a repeated
// download of an earlier file of the same size ("report (1).pdf" after "report.pdf") go into
// "Duplicates_Archive", other files into a category folder by extension; the run ends with a
// Markdown report, counted for self-improvement and kept as a solution ("Clean Downloads
// Folder", build command "downloads_cleanup").
//
// Only one clean-up runs at a time: while a "clean_downloads" task is Running or Paused a new
// run answers "A Downloads clean-up is already running." and touches nothing (registering again
// would drop the first run's undo actions). The home folder is USERPROFILE, else HOME, else
// VH_HOME_FALLBACK (each only when absolute); without one, or when the Downloads folder cannot
// be looked at, the task fails with "Downloads folder path not found". Entries are examined
// oldest first (modification time, then name bytes), so a re-download is the later one. The
// run passes a pause point before each entry and after the last one; every move goes through
// safe_rename, so it can be paused, and cancelled with every move undone. A cancelled run
// prints "clean_downloads_workflow cancelled mid-run: Task was cancelled", sets the task
// Cancelled, rolls it back once more (a move that finished after the canceller's rollback goes
// back too) and answers "Task was cancelled"; nothing is stored. Skipped without counting:
// folders, "desktop.ini" and names starting with "Duplicates_Archive". The archive and category
// folders are made when a file is first moved into them, so a run that moves nothing leaves no
// empty folders; each is made as work of the task, so a cancel or an undo removes the ones it
// left empty. A move onto an existing name fails and leaves the file where it was, uncounted.
// The report escapes control characters in file names (a line feed shows as \n).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vh::planner {

inline constexpr std::string_view kCleanupTaskId = "clean_downloads";
inline constexpr std::string_view kCleanupTaskName = "Clean Downloads Folder";
inline constexpr std::string_view kCleanupBusy = "A Downloads clean-up is already running.";
inline constexpr std::string_view kDownloadsNotFound = "Downloads folder path not found";
inline constexpr std::string_view kArchiveFolder = "Duplicates_Archive";

// The category folder of a file name by its lower-cased extension (after the last dot):
// Documents, Images, Audio, Videos, Archives or Installers; none for another extension and for
// a name without one (no dot, or only a leading one as in ".gitignore").
std::optional<std::string_view> cleanup_category(std::string_view file_name);

// The name with every " (1)" removed, then every " (2)".
std::string strip_copy_markers(std::string_view name);

struct CleanupTally {
    std::uint32_t files_scanned = 0;
    std::uint32_t duplicates_moved = 0;
    std::uint32_t files_organized = 0;
    std::uint64_t space_saved = 0;  // bytes of the moved duplicates
    std::vector<std::string> archived;   // names, in move order
    std::vector<std::string> organized;  // "Moved <name> -> <category>", in move order
};

// The report: title, the four counters (space in MB with two decimals), then the archived
// names and the organized entries, each list with its heading only when it has entries; the
// entries' control characters escaped, one line each.
std::string cleanup_report(const CleanupTally& tally);

}  // namespace vh::planner
