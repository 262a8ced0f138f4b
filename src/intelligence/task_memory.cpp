#include "intelligence/task_memory.hpp"

#include <optional>

#include "intelligence/execution_history.hpp"
#include "intelligence/solution_database.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace vh::intelligence::task_memory {
namespace {

constexpr std::uint32_t kSearchedExecutions = 50;

constexpr const char* kNoMatch =
    "I couldn't find a recorded solution or matching command execution history in my logs.";

// Trimmed, then without the question marks at its end; blanks before them stay.
std::string clean_query(std::string_view query) {
    std::string q = text::trim(text::utf8_lossy(query));
    while (!q.empty() && q.back() == '?') q.pop_back();
    return q;
}

bool matches(const database::TaskExecution& execution, const std::string& query_lower) {
    for (const std::string* field : {&execution.command, &execution.task_name, &execution.output}) {
        if (text::to_lower(*field).find(query_lower) != std::string::npos) return true;
    }
    return false;
}

std::string answer(const database::TaskExecution* failure,
                   const database::TaskExecution* success) {
    if (failure == nullptr) return kNoMatch;
    const std::string& details = failure->error_msg ? *failure->error_msg : failure->output;
    if (success == nullptr) {
        return "I found a record of a failed build command:\n- Command: '" + failure->command +
               "'\n  Error details: " + details;
    }
    return "I found an execution sequence:\n- Encountered Failure: '" + failure->command +
           "'\n  Error details: " + details + "\n- Subsequently Succeeded with command: '" +
           success->command + "'\n  Output: " + success->output;
}

}  // namespace

Result<std::string> recall_build_fix(database::Database& db, std::string_view query) {
    const std::string q = clean_query(query);
    auto solution = solution_database::find_solution(db, q);
    if (!solution) return err(solution.error());
    if (*solution) return std::move(**solution);

    const auto history = execution_history::get_history(db, kSearchedExecutions);
    if (!history) return err(history.error());
    const std::string q_lower = text::to_lower(q);
    const database::TaskExecution* failure = nullptr;
    const database::TaskExecution* success = nullptr;
    for (const auto& execution : *history) {
        const auto*& slot = execution.success ? success : failure;
        if (slot == nullptr && matches(execution, q_lower)) slot = &execution;
    }
    return answer(failure, success);
}

}  // namespace vh::intelligence::task_memory
