#pragma once
// Latency samples of the assistant's own work, one performance_metrics row each, and their
// averages per metric name.

#include <map>
#include <string>
#include <string_view>

#include "database/db.hpp"

namespace vh::intelligence::performance_tracker {

// Inserts (metric_name, value_ms); a store error is ignored. The caller holds the store.
void log_latency(database::Database& db, std::string_view metric_name, double duration_ms);

// The average value_ms per metric name; empty when the store cannot answer.
std::map<std::string, double> get_averages(database::Database& db);

}  // namespace vh::intelligence::performance_tracker
