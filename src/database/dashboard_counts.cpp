#include "database/dashboard_counts.hpp"

#include "database/db.hpp"
#include "database/read_rows.hpp"

namespace vh::database {

Result<SelfImprovementTotals> get_self_improvement_totals(Database& db) {
    auto stmt =
        db.prepare("SELECT TOTAL(success_count), TOTAL(fail_count) FROM self_improvement_stats");
    if (!stmt) return err(stmt.error());
    auto rows = read_rows(*stmt, [](RowReader& row) {
        return SelfImprovementTotals{row.real(0), row.real(1)};
    });
    if (!rows) return err(rows.error());
    if (rows->empty()) return err("query returned no rows");
    return rows->front();
}

Result<std::int64_t> get_edges_count(Database& db) {
    auto stmt = db.prepare("SELECT COUNT(*) FROM edges");
    if (!stmt) return err(stmt.error());
    return read_single_i64(*stmt);
}

}  // namespace vh::database
