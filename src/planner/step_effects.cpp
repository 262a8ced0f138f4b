#include "planner/step_effects.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "control/task_cancellation.hpp"
#include "platform/command_words.hpp"
#include "text/unicode.hpp"

namespace vh::planner {
namespace {

constexpr std::array<std::string_view, 3> kMovePrograms = {"mv", "move", "move-item"};
constexpr std::array<std::string_view, 9> kDeletePrograms = {
    "rm", "rmdir", "unlink", "shred", "del", "erase", "rd", "remove-item", "-delete"};

// A word as a program name: lower case, its folder and a trailing ".exe" dropped.
std::string program_name(std::string_view word) {
    std::string name = text::to_lower(std::filesystem::path(std::string(word)).filename().string());
    if (name.ends_with(".exe")) name.resize(name.size() - 4);
    return name;
}

bool names_one_of(std::string_view word, auto const& programs) {
    const std::string name = program_name(word);
    return std::find(programs.begin(), programs.end(), name) != programs.end();
}

// The words of a text, split at blanks and at the characters a shell separates commands by; a
// loose split, for the text a shell would be given, which may hold anything.
std::vector<std::string> loose_words(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : text) {
        if (std::string_view(" \t\r\n;|&()'\"`").find(c) != std::string_view::npos) {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

}  // namespace

std::optional<StepMove> step_move(std::string_view command) {
    const auto words = platform::split_command_words(command);
    if (!words || words->size() != 3 || !names_one_of(words->front(), kMovePrograms)) {
        return std::nullopt;
    }
    const std::string& from = (*words)[1];
    const std::string& to = (*words)[2];
    if (from.empty() || to.empty() || from.starts_with('-') || to.starts_with('-')) {
        return std::nullopt;
    }
    return StepMove{from, to};
}

bool step_deletes(std::string_view command) {
    const std::vector<std::string> words = loose_words(command);
    return std::any_of(words.begin(), words.end(), [](const std::string& word) {
        return names_one_of(word, kDeletePrograms);
    });
}

std::filesystem::path moved_destination(const StepMove& move, bool to_was_folder) {
    return to_was_folder ? move.to / move.from.filename() : move.to;
}

StepRecord::StepRecord(std::string_view command) : move_(step_move(command)) {
    if (move_) {
        std::error_code error;
        into_folder_ = std::filesystem::is_directory(move_->to, error);
    }
}

void StepRecord::finished(control::TaskManager& tasks,
                          const std::shared_ptr<platform::FileMoves>& files,
                          std::string_view task_id, std::string_view step_name) const {
    if (move_ && files) {
        std::error_code error;
        const std::filesystem::path base = std::filesystem::current_path(error);
        control::register_move_undo(tasks, files, task_id, base / move_->from,
                                    base / moved_destination(*move_, into_folder_));
        return;
    }
    tasks.register_lasting_change(task_id, step_name);
}

}  // namespace vh::planner
