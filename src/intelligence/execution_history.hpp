#pragma once
// The record of executed actions and commands (task_executions). The caller holds the store's
// lock for each call.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "database/db.hpp"

namespace vh::intelligence::execution_history {

// The newest `limit` executions, newest first.
Result<std::vector<database::TaskExecution>> get_history(database::Database& db,
                                                         std::uint32_t limit);

// Records one execution; an absent error message is stored as NULL.
Result<void> log_command(database::Database& db, std::string_view task_name,
                         std::string_view command, std::string_view output, bool success,
                         std::optional<std::string_view> error_msg, double duration_ms,
                         std::int32_t retries);

}  // namespace vh::intelligence::execution_history
