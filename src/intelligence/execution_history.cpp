#include "intelligence/execution_history.hpp"

namespace vh::intelligence::execution_history {

Result<std::vector<database::TaskExecution>> get_history(database::Database& db,
                                                         std::uint32_t limit) {
    return db.get_recent_task_executions(limit);
}

Result<void> log_command(database::Database& db, std::string_view task_name,
                         std::string_view command, std::string_view output, bool success,
                         std::optional<std::string_view> error_msg, double duration_ms,
                         std::int32_t retries) {
    return db.log_task_execution(task_name, command, output, success, error_msg, duration_ms,
                                 retries);
}

}  // namespace vh::intelligence::execution_history
