#pragma once
// What a plan step's command does to the user's files, as far as its words tell: a plain move
// ("mv <from> <to>") can be undone by moving the file back; a delete cannot, which the user is
// told before approving the plan. Everything else is work no undo reverses.

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "control/task_manager.hpp"
#include "platform/file_moves.hpp"

namespace vh::planner {

struct StepMove {
    std::filesystem::path from;
    std::filesystem::path to;
};

// The move a command makes when it is "mv" (or "move"/"Move-Item") with exactly two paths and
// no options; none otherwise (options, several sources, refused or other programs).
std::optional<StepMove> step_move(std::string_view command);

// Whether the command deletes files: it names rm, rmdir, unlink, shred, del, erase, rd or
// Remove-Item as a word, also inside the text given to a shell (sh -c '...'), or uses find's
// -delete.
bool step_deletes(std::string_view command);

// Where a move put the file: inside `to` when `to` was a folder before the move, else `to`.
std::filesystem::path moved_destination(const StepMove& move, bool to_was_folder);

// What a step's command leaves behind, noted with its task once the command has run: a plain
// move registers an undo that moves the file back (never replacing anything; relative paths
// are taken from the program's working folder); any other command is a lasting change named
// by the step. Made before the command runs, since a move's target may be a folder only then.
class StepRecord {
public:
    explicit StepRecord(std::string_view command);

    // Without file moves a move is a lasting change too.
    void finished(control::TaskManager& tasks, const std::shared_ptr<platform::FileMoves>& files,
                  std::string_view task_id, std::string_view step_name) const;

private:
    std::optional<StepMove> move_;
    bool into_folder_ = false;
};

}  // namespace vh::planner
