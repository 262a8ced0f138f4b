#include "intelligence/performance_tracker.hpp"

namespace vh::intelligence::performance_tracker {

void log_latency(database::Database& db, std::string_view metric_name, double duration_ms) {
    (void)db.log_performance_metric(metric_name, duration_ms);
}

std::map<std::string, double> get_averages(database::Database& db) {
    auto averages = db.get_average_performance_metrics();
    if (!averages) return {};
    return std::move(*averages);
}

}  // namespace vh::intelligence::performance_tracker
