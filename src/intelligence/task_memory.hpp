#pragma once
// Answers "how did I fix this before?" from the remembered solutions and the execution record.

#include <string>
#include <string_view>

#include "core/result.hpp"
#include "database/db.hpp"

namespace vh::intelligence::task_memory {

// The query is trimmed and stripped of its trailing question marks. A solution whose pattern
// occurs in it is the answer; otherwise the newest matching failure among the last 50
// executions is reported, with the newest matching success (chosen on its own, whether it ran
// before or after the failure). An execution matches when the query occurs, case ignored, in
// its command, task name or output. The caller holds the store's lock for the whole call.
Result<std::string> recall_build_fix(database::Database& db, std::string_view query);

}  // namespace vh::intelligence::task_memory
