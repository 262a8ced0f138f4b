#pragma once
// The changes a job makes to the user's files beyond safe_rename, each registered with its undo
// on the job's task: a move that may fall back to a complete copy, and the folders made to hold
// the moved files. A rollback runs the undos newest first, so a folder made before the moves
// into it is looked at only after every file has gone back. An undo never replaces a file.

#include <filesystem>
#include <memory>
#include <string_view>

#include "control/task_manager.hpp"
#include "core/result.hpp"
#include "platform/file_moves.hpp"

namespace vh::control {

// Whether a move whose rename fails (another file system, say) may copy the file completely and
// then remove the source instead.
enum class CopyFallback : bool { No, Yes };

// Whether anything is at the path; a link counts itself, dangling or not.
bool exists_here(const std::filesystem::path& path);

// A rename that never replaces anything; with the fallback, when the rename fails and `to` is
// free, a complete copy and then the removal of `from` (a source that will not go stays beside
// its copy, and the move still counts). The error is the rename's, or the copy's.
Result<void> move_without_replacing(platform::FileMoves& files, const std::filesystem::path& from,
                                    const std::filesystem::path& to, CopyFallback fallback);

// safe_rename, and with the fallback, when its rename was refused for another reason than a
// cancel, a missing source or a taken name, the copy and the removal of the source, recorded by
// register_move_undo with the same fallback (so the undo copies back where it cannot rename).
Result<void> move_for_task(TaskManager& tasks, const std::shared_ptr<platform::FileMoves>& files,
                           std::string_view id, const std::filesystem::path& from,
                           const std::filesystem::path& to, CopyFallback fallback);

// Makes the folder and any missing parents as work of the task. Each folder made here gets the
// undo "Remove folder {:?} when empty", which removes it when it is an empty folder at that time
// and otherwise leaves it and succeeds (it holds a file that could not go back, or one the user
// put there). A folder that was there already gets nothing. The error is the system's text.
Result<void> make_folder_for_task(TaskManager& tasks, std::string_view id,
                                  const std::filesystem::path& folder);

}  // namespace vh::control
