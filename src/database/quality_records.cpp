// Corrections, latency samples and command outcomes.

#include <algorithm>
#include <cstdint>
#include <limits>

#include "database/db.hpp"
#include "database/read_rows.hpp"

namespace vh::database {

Result<void> Database::add_correction(std::string_view incorrect_input,
                                      std::string_view corrected_input,
                                      std::optional<std::string_view> associated_intent) {
    auto stmt = prepare(
        "INSERT INTO corrections (incorrect_input, corrected_input, associated_intent) "
        "VALUES (?1, ?2, ?3)");
    if (!stmt) return err(stmt.error());
    return stmt->bind_text(1, incorrect_input)
        .bind_text(2, corrected_input)
        .bind_optional_text(3, associated_intent)
        .run();
}

Result<std::vector<Correction>> Database::get_recent_corrections(std::uint64_t limit) {
    if (limit > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return err("limit out of range");
    }
    // Timestamps have whole seconds; among corrections of one second the later insert wins.
    auto stmt = prepare(
        "SELECT incorrect_input, corrected_input, timestamp FROM corrections "
        "ORDER BY timestamp DESC, id DESC LIMIT ?1");
    if (!stmt) return err(stmt.error());
    stmt->bind_i64(1, static_cast<std::int64_t>(limit));
    return read_rows(*stmt, [](RowReader& row) {
        return Correction{row.text(0), row.text(1), row.text(2)};
    });
}

Result<std::int64_t> Database::get_corrections_count() {
    auto stmt = prepare("SELECT COUNT(*) FROM corrections");
    if (!stmt) return err(stmt.error());
    return read_single_i64(*stmt);
}

Result<void> Database::log_performance_metric(std::string_view metric_name, double value_ms) {
    auto stmt = prepare("INSERT INTO performance_metrics (metric_name, value_ms) VALUES (?1, ?2)");
    if (!stmt) return err(stmt.error());
    return stmt->bind_text(1, metric_name).bind_double(2, value_ms).run();
}

Result<std::map<std::string, double>> Database::get_average_performance_metrics() {
    // The totals kept by the triggers answer without reading the samples (the samples table
    // must still be there: without it there is nothing to average); a store without totals
    // (it could not be changed when opened) averages every sample.
    auto stmt = prepare(
        "SELECT metric_name, total_ms / sample_count FROM performance_metric_totals"
        " WHERE sample_count > 0 AND EXISTS (SELECT 1 FROM performance_metrics)");
    if (!stmt) {
        stmt = prepare(
            "SELECT metric_name, AVG(value_ms) FROM performance_metrics GROUP BY metric_name");
    }
    if (!stmt) return err(stmt.error());
    struct Average {
        std::string name;
        double value_ms;
    };
    auto rows = read_rows(*stmt, [](RowReader& row) { return Average{row.text(0), row.real(1)}; });
    if (!rows) return err(rows.error());
    std::map<std::string, double> averages;
    for (auto& row : *rows) averages.emplace(std::move(row.name), row.value_ms);
    return averages;
}

Result<std::vector<SelfImprovementStat>> Database::get_self_improvement_metrics() {
    auto stmt = prepare(
        "SELECT command_name, success_count, fail_count, success_rate, confidence "
        "FROM self_improvement_stats ORDER BY success_rate DESC");
    if (!stmt) return err(stmt.error());
    return read_rows(*stmt, [](RowReader& row) {
        return SelfImprovementStat{row.text(0), row.i32(1), row.i32(2), row.real(3), row.real(4)};
    });
}

// The first outcome of a command stores a fixed confidence (0.6 or 0.4); from the second on the
// confidence follows the success rate, capped at 0.99 after a success and floored at 0.01 after
// a failure. The caller holds the store for the whole call, so the count and the write agree.
Result<void> Database::log_self_improvement_outcome(std::string_view command_name, bool success) {
    auto count_stmt =
        prepare("SELECT COUNT(*) FROM self_improvement_stats WHERE command_name = ?1");
    if (!count_stmt) return err(count_stmt.error());
    const auto count = read_single_i64(count_stmt->bind_text(1, command_name));
    if (!count) return err(count.error());

    if (*count == 0) {
        auto insert = prepare(
            "INSERT INTO self_improvement_stats "
            "(command_name, success_count, fail_count, success_rate, confidence) "
            "VALUES (?1, ?2, ?3, ?4, ?5)");
        if (!insert) return err(insert.error());
        return insert->bind_text(1, command_name)
            .bind_i64(2, success ? 1 : 0)
            .bind_i64(3, success ? 0 : 1)
            .bind_double(4, success ? 1.0 : 0.0)
            .bind_double(5, success ? 0.6 : 0.4)
            .run();
    }

    auto read = prepare(
        "SELECT success_count, fail_count FROM self_improvement_stats WHERE command_name = ?1");
    if (!read) return err(read.error());
    auto has_row = read->bind_text(1, command_name).step();
    if (!has_row) return err(has_row.error());
    if (!*has_row) return err("query returned no rows");
    RowReader row(*read);
    // Widened so that the sums cannot overflow.
    std::int64_t successes = row.i32(0);
    std::int64_t failures = row.i32(1);
    if (!row.ok()) return err(row.error());

    const auto total = static_cast<double>(successes + failures + 1);
    double rate = 0.0;
    double confidence = 0.0;
    if (success) {
        ++successes;
        rate = static_cast<double>(successes) / total;
        confidence = std::min(rate, 0.99);
    } else {
        ++failures;
        rate = static_cast<double>(successes) / total;
        confidence = std::max(rate, 0.01);
    }

    auto update = prepare(
        "UPDATE self_improvement_stats SET success_count = ?1, fail_count = ?2, "
        "success_rate = ?3, confidence = ?4 WHERE command_name = ?5");
    if (!update) return err(update.error());
    return update->bind_i64(1, successes)
        .bind_i64(2, failures)
        .bind_double(3, rate)
        .bind_double(4, confidence)
        .bind_text(5, command_name)
        .run();
}

}  // namespace vh::database
