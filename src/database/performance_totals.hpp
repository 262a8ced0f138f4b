#pragma once
// Running totals per metric name, kept by triggers on performance_metrics, so the averages
// the dashboards poll cost one row per name instead of a scan of every sample.

#include "core/result.hpp"

namespace vh::database {

class Database;

// Creates the totals table and its triggers when the store lacks them, filling the table from
// the samples already stored, all in one transaction. Does nothing on a store that has them.
Result<void> ensure_performance_totals(Database& db);

}  // namespace vh::database
