#pragma once
// Latency samples of the assistant's own work, one performance_metrics row each.

#include <string_view>

#include "database/db.hpp"

namespace vh::intelligence::performance_tracker {

// Inserts (metric_name, value_ms); a store error is ignored. The caller holds the store.
void log_latency(database::Database& db, std::string_view metric_name, double duration_ms);

}  // namespace vh::intelligence::performance_tracker
