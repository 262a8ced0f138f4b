#pragma once
// Remembered fixes (solutions): an error pattern, what fixed it and the command that goes with
// it. The caller holds the store's lock for each call.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "database/db.hpp"

namespace vh::intelligence::solution_database {

Result<void> save_solution(database::Database& db, std::string_view error_pattern,
                           std::string_view solution_details, std::string_view build_command);

// Every solution, newest first.
Result<std::vector<database::SolutionEntry>> get_solutions(database::Database& db);

// The recall sentence of the newest solution whose pattern occurs in the error text, case
// ignored ("I recall how you solved this before:\n- Command: ...\n- Fix Details: ..."); none
// when no pattern occurs. A blank pattern (empty or white space only) matches nothing.
Result<std::optional<std::string>> find_solution(database::Database& db,
                                                 std::string_view error_text);

}  // namespace vh::intelligence::solution_database
