#include "intelligence/solution_database.hpp"

#include <string.h>  // memmem

#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace vh::intelligence::solution_database {

Result<void> save_solution(database::Database& db, std::string_view error_pattern,
                           std::string_view solution_details, std::string_view build_command) {
    return db.add_solution(error_pattern, solution_details, build_command);
}

Result<std::vector<database::SolutionEntry>> get_solutions(database::Database& db) {
    return db.get_solutions();
}

Result<std::optional<std::string>> find_solution(database::Database& db,
                                                 std::string_view error_text) {
    const auto solutions = get_solutions(db);
    if (!solutions) return err(solutions.error());
    const std::string error_lower = text::to_lower(text::utf8_lossy(error_text));
    for (const auto& solution : *solutions) {
        // A blank pattern would occur in every text and answer every error with its fix.
        if (text::trim(solution.error_pattern).empty()) continue;
        const std::string pattern = text::to_lower(solution.error_pattern);
        // memmem skips ahead by pairs of bytes, which keeps many patterns over a long log quick.
        if (memmem(error_lower.data(), error_lower.size(), pattern.data(), pattern.size()) ==
            nullptr) {
            continue;
        }
        return std::optional<std::string>("I recall how you solved this before:\n- Command: " +
                                          solution.build_command +
                                          "\n- Fix Details: " + solution.solution_details);
    }
    return std::optional<std::string>();
}

}  // namespace vh::intelligence::solution_database
