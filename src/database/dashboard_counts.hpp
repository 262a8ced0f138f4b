#pragma once
// Figures the dashboards poll that the store computes itself, so no table is read out for
// them. Free functions over the store, so the store's main header stays as it is; the caller
// holds the store's lock.

#include <cstdint>

#include "core/result.hpp"

namespace vh::database {

class Database;

// The success and failure counts of every command added up.
struct SelfImprovementTotals {
    double successes = 0.0;
    double failures = 0.0;

    friend bool operator==(const SelfImprovementTotals&, const SelfImprovementTotals&) = default;
};

// The sums over all self_improvement_stats rows (a row the listing cannot read counts too).
Result<SelfImprovementTotals> get_self_improvement_totals(Database& db);

// The number of edges of the display graph (an edge without metadata counts too).
Result<std::int64_t> get_edges_count(Database& db);

}  // namespace vh::database
