// Task executions and remembered solutions.

#include "database/db.hpp"
#include "database/read_rows.hpp"

namespace vh::database {

Result<void> Database::log_task_execution(std::string_view task_name, std::string_view command,
                                          std::string_view output, bool success,
                                          std::optional<std::string_view> error_msg,
                                          double duration_ms, std::int32_t retries) {
    auto stmt = prepare(
        "INSERT INTO task_executions "
        "(task_name, command, output, success, error_msg, duration_ms, retries) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    if (!stmt) return err(stmt.error());
    return stmt->bind_text(1, task_name)
        .bind_text(2, command)
        .bind_text(3, output)
        .bind_bool(4, success)
        .bind_optional_text(5, error_msg)
        .bind_double(6, duration_ms)
        .bind_i64(7, retries)
        .run();
}

// duration_ms and retries read as 0.0 and 0 when they are NULL or not numbers; every other
// column must read strictly.
Result<std::vector<TaskExecution>> Database::get_recent_task_executions(std::uint32_t limit) {
    auto stmt = prepare(
        "SELECT id, task_name, command, output, success, error_msg, timestamp, duration_ms, "
        "retries FROM task_executions ORDER BY id DESC LIMIT ?1");
    if (!stmt) return err(stmt.error());
    stmt->bind_i64(1, limit);
    return read_rows(*stmt, [](RowReader& row) {
        return TaskExecution{
            .id = row.i64(0),
            .task_name = row.text(1),
            .command = row.text(2),
            .output = row.text(3),
            .success = row.boolean(4),
            .error_msg = row.optional_text(5),
            .timestamp = row.text(6),
            .duration_ms = row.real_or(7, 0.0),
            .retries = row.i32_or(8, 0),
        };
    });
}

Result<void> Database::add_solution(std::string_view error_pattern,
                                    std::string_view solution_details,
                                    std::string_view build_command) {
    auto stmt = prepare(
        "INSERT INTO solutions (error_pattern, solution_details, build_command) "
        "VALUES (?1, ?2, ?3)");
    if (!stmt) return err(stmt.error());
    return stmt->bind_text(1, error_pattern)
        .bind_text(2, solution_details)
        .bind_text(3, build_command)
        .run();
}

Result<std::vector<SolutionEntry>> Database::get_solutions() {
    auto stmt = prepare(
        "SELECT id, error_pattern, solution_details, build_command, resolved_at "
        "FROM solutions ORDER BY id DESC");
    if (!stmt) return err(stmt.error());
    return read_rows(*stmt, [](RowReader& row) {
        return SolutionEntry{row.i64(0), row.text(1), row.text(2), row.text(3), row.text(4)};
    });
}

}  // namespace vh::database
