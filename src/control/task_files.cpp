#include "control/task_files.hpp"

#include <string>
#include <system_error>
#include <vector>

#include "control/task_cancellation.hpp"
#include "diag/diag.hpp"
#include "text/debug_quote.hpp"
#include "text/os_error.hpp"
#include "text/utf8.hpp"

namespace vh::control {
namespace {

namespace fs = std::filesystem;

std::string quoted(const fs::path& path) {
    return text::debug_quote(text::utf8_lossy(path.native()));
}

bool is_folder_here(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(fs::symlink_status(path, error));
}

// A complete copy, then the source's removal; a source that will not go stays beside its copy.
Result<void> copy_then_remove(platform::FileMoves& files, const fs::path& from,
                              const fs::path& to) {
    if (auto copied = files.copy_no_replace(from, to); !copied) return copied;
    (void)files.remove_file(from);
    return ok();
}

// Removes the folder when it is an empty folder; anything else leaves it as it is.
Result<void> remove_folder_when_empty(const fs::path& folder) {
    std::error_code error;
    if (!is_folder_here(folder) || !fs::is_empty(folder, error) || error) return ok();
    if (!fs::remove(folder, error) && error) {
        return err(quoted(folder) + " stays: " + text::os_error_text(error.value()));
    }
    diag::out("Rollback: Removed the empty folder " + quoted(folder));
    return ok();
}

}  // namespace

bool exists_here(const fs::path& path) {
    std::error_code error;
    const auto status = fs::symlink_status(path, error);
    return !error && fs::exists(status);
}

Result<void> move_without_replacing(platform::FileMoves& files, const fs::path& from,
                                    const fs::path& to, CopyFallback fallback) {
    Result<void> renamed = files.rename_no_replace(from, to);
    if (renamed || fallback == CopyFallback::No || exists_here(to)) return renamed;
    return copy_then_remove(files, from, to);
}

Result<void> move_for_task(TaskManager& tasks, const std::shared_ptr<platform::FileMoves>& files,
                           std::string_view id, const fs::path& from, const fs::path& to,
                           CopyFallback fallback) {
    Result<void> renamed = safe_rename(tasks, files, id, from, to);
    if (renamed || fallback == CopyFallback::No || tasks.is_cancelled(id) ||
        !exists_here(from) || exists_here(to)) {
        return renamed;
    }
    if (auto copied = copy_then_remove(*files, from, to); !copied) return copied;
    register_move_undo(tasks, files, id, from, to, fallback);
    return ok();
}

Result<void> make_folder_for_task(TaskManager& tasks, std::string_view id,
                                  const fs::path& folder) {
    std::vector<fs::path> missing;  // innermost first
    for (fs::path level = folder; !level.empty() && !exists_here(level);
         level = level.parent_path()) {
        missing.push_back(level);
        if (level == level.parent_path()) break;
    }
    std::error_code error;
    fs::create_directories(folder, error);
    // Registered outermost first, so the rollback removes the innermost first. A level that is
    // not a folder now was not made here (the making stopped above it).
    for (auto level = missing.rbegin(); level != missing.rend() && is_folder_here(*level);
         ++level) {
        tasks.register_rollback_action(id, "Remove folder " + quoted(*level) + " when empty",
                                       [made = *level] { return remove_folder_when_empty(made); });
    }
    if (error) return err(text::os_error_text(error.value()));
    return ok();
}

}  // namespace vh::control
