#include "database/performance_totals.hpp"

#include <string>
#include <string_view>

#include "database/db.hpp"
#include "database/read_rows.hpp"
#include "database/transaction.hpp"

namespace vh::database {
namespace {

constexpr std::string_view kTotalsStatements[] = {
    "CREATE TABLE IF NOT EXISTS performance_metric_totals ("
    " metric_name TEXT PRIMARY KEY, sample_count INTEGER NOT NULL, total_ms REAL NOT NULL)",

    "DELETE FROM performance_metric_totals",

    "INSERT INTO performance_metric_totals (metric_name, sample_count, total_ms)"
    " SELECT metric_name, COUNT(*), TOTAL(value_ms) FROM performance_metrics"
    " GROUP BY metric_name",
};

struct Trigger {
    std::string_view name;
    std::string_view definition;  // what follows the name in CREATE TRIGGER
};

// Samples are only ever inserted, but a row removed or changed by hand keeps the totals true.
constexpr Trigger kTriggers[] = {
    {"performance_metric_totals_insert",
     "AFTER INSERT ON performance_metrics BEGIN"
     " INSERT INTO performance_metric_totals (metric_name, sample_count, total_ms)"
     " VALUES (NEW.metric_name, 1, NEW.value_ms)"
     " ON CONFLICT(metric_name) DO UPDATE SET sample_count = sample_count + 1,"
     " total_ms = total_ms + excluded.total_ms;"
     " END"},
    {"performance_metric_totals_delete",
     "AFTER DELETE ON performance_metrics BEGIN"
     " UPDATE performance_metric_totals SET sample_count = sample_count - 1,"
     " total_ms = total_ms - OLD.value_ms WHERE metric_name = OLD.metric_name;"
     " DELETE FROM performance_metric_totals"
     " WHERE metric_name = OLD.metric_name AND sample_count <= 0;"
     " END"},
    {"performance_metric_totals_update",
     "AFTER UPDATE OF metric_name, value_ms ON performance_metrics BEGIN"
     " UPDATE performance_metric_totals SET sample_count = sample_count - 1,"
     " total_ms = total_ms - OLD.value_ms WHERE metric_name = OLD.metric_name;"
     " DELETE FROM performance_metric_totals"
     " WHERE metric_name = OLD.metric_name AND sample_count <= 0;"
     " INSERT INTO performance_metric_totals (metric_name, sample_count, total_ms)"
     " VALUES (NEW.metric_name, 1, NEW.value_ms)"
     " ON CONFLICT(metric_name) DO UPDATE SET sample_count = sample_count + 1,"
     " total_ms = total_ms + excluded.total_ms;"
     " END"},
};

Result<bool> totals_are_kept(Database& db) {
    for (const Trigger& trigger : kTriggers) {
        auto stmt = db.prepare(
            "SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND name = ?1");
        if (!stmt) return err(stmt.error());
        auto found = read_single_i64(stmt->bind_text(1, trigger.name));
        if (!found) return err(found.error());
        if (*found == 0) return false;
    }
    return true;
}

}  // namespace

Result<void> ensure_performance_totals(Database& db) {
    auto kept = totals_are_kept(db);
    if (!kept) return err(kept.error());
    if (*kept) return ok();
    auto transaction = Transaction::begin(db);
    if (!transaction) return err(transaction.error());
    // Names are this file's constants, never outside text.
    for (const Trigger& trigger : kTriggers) {
        if (auto dropped = db.execute("DROP TRIGGER IF EXISTS " + std::string(trigger.name));
            !dropped) {
            return dropped;
        }
    }
    for (const std::string_view sql : kTotalsStatements) {
        if (auto done = db.execute(sql); !done) return done;
    }
    for (const Trigger& trigger : kTriggers) {
        const std::string sql =
            "CREATE TRIGGER " + std::string(trigger.name) + " " + std::string(trigger.definition);
        if (auto created = db.execute(sql); !created) return created;
    }
    return transaction->commit();
}

}  // namespace vh::database
