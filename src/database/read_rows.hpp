#pragma once
// Reading the rows of a query: every row into records, or each row to a visitor.

#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "database/statement.hpp"

namespace vh::database {

// Steps `stmt` to its end and builds one record per row with make_row(RowReader&), in row order.
// The first step error, or the first column that cannot be read, fails the whole call.
template <class MakeRow>
auto read_rows(Statement& stmt, MakeRow make_row)
    -> Result<std::vector<std::invoke_result_t<MakeRow&, RowReader&>>> {
    std::vector<std::invoke_result_t<MakeRow&, RowReader&>> records;
    for (;;) {
        auto has_row = stmt.step();
        if (!has_row) return err(has_row.error());
        if (!*has_row) return records;
        RowReader row(stmt);
        auto record = make_row(row);
        if (!row.ok()) return err(row.error());
        records.push_back(std::move(record));
    }
}

// Steps `stmt` and hands each row to take(row), which returns false to stop early. The first
// step error fails the call.
template <class Take>
Result<void> for_each_row(Statement& stmt, Take take) {
    for (;;) {
        auto has_row = stmt.step();
        if (!has_row) return err(has_row.error());
        if (!*has_row || !take(static_cast<const Statement&>(stmt))) return ok();
    }
}

// The one integer of a single-row query such as SELECT COUNT(*).
inline Result<std::int64_t> read_single_i64(Statement& stmt) {
    auto has_row = stmt.step();
    if (!has_row) return err(has_row.error());
    if (!*has_row) return err("query returned no rows");
    return stmt.read_i64(0);
}

}  // namespace vh::database
