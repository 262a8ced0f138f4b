#include "database/memory_recalls.hpp"

#include <string>

#include "database/db.hpp"
#include "database/memory_queries.hpp"
#include "database/read_rows.hpp"

namespace vh::database {
namespace {

constexpr std::string_view kRecallOne =
    "UPDATE memories SET recall_frequency = recall_frequency + 1, "
    "last_recalled_at = CURRENT_TIMESTAMP WHERE id = ?1";

// One statement counts every hit as recalled (the ids go in as a JSON array). When it fails
// (a row refuses the write), each hit is written on its own and a failing one is skipped, so
// the others still count. A hit with recalls pending from earlier searches gets this search's
// time as their time too, so the fold does not move its last recall back.
void write_recalls(Database& db, const std::vector<std::int64_t>& ids) {
    const std::string array = json_id_array(ids);
    auto all = db.prepare(
        "UPDATE memories SET recall_frequency = recall_frequency + 1, "
        "last_recalled_at = CURRENT_TIMESTAMP WHERE id IN (SELECT value FROM json_each(?1))");
    if (!all || !all->bind_text(1, array).run()) {
        auto tx = Transaction::begin(db);
        for (const auto id : ids) {
            auto recall = db.prepare(kRecallOne);
            if (recall) (void)recall->bind_i64(1, id).run();
        }
        if (tx) (void)tx->commit();
    }
    auto later = db.prepare(
        "UPDATE memory_recalls SET recalled_at = CURRENT_TIMESTAMP "
        "WHERE memory_id IN (SELECT value FROM json_each(?1))");
    if (later) (void)later->bind_text(1, array).run();
}

Result<void> add_pending_recalls(Database& db, const std::vector<std::int64_t>& ids) {
    auto add = db.prepare(
        "INSERT INTO memory_recalls (memory_id, pending, recalled_at) "
        "SELECT value, 1, CURRENT_TIMESTAMP FROM json_each(?1) WHERE true "
        "ON CONFLICT (memory_id) DO UPDATE SET pending = pending + 1, "
        "recalled_at = excluded.recalled_at");
    if (!add) return err(add.error());
    return add->bind_text(1, json_id_array(ids)).run();
}

Result<std::int64_t> pending_memories(Database& db) {
    auto stmt = db.prepare("SELECT COUNT(*) FROM memory_recalls");
    if (!stmt) return err(stmt.error());
    return read_single_i64(*stmt);
}

// The fold's write of the pending recalls into their rows; `only` narrows it to one memory.
std::string fold_sql(std::string_view only) {
    return "UPDATE memories SET recall_frequency = recall_frequency + r.pending, "
           "last_recalled_at = r.recalled_at FROM memory_recalls r "
           "WHERE r.memory_id = memories.id" +
           std::string(only);
}

}  // namespace

void count_recalls(Database& db, const std::vector<std::int64_t>& ids) {
    if (ids.size() <= kRecallsWrittenAtOnce || ids.size() > kMostPendingRecalls ||
        !add_pending_recalls(db, ids)) {
        write_recalls(db, ids);
        return;
    }
    auto pending = pending_memories(db);
    if (pending && *pending > static_cast<std::int64_t>(kMostPendingRecalls)) {
        (void)fold_pending_recalls(db);
    }
}

Result<std::unordered_map<std::int64_t, std::int64_t>> pending_recall_counts(Database& db) {
    auto stmt = db.prepare("SELECT m.id, " + std::string(kRecallCountSql) +
                           " FROM memory_recalls r JOIN memories m ON m.id = r.memory_id");
    if (!stmt) return err(stmt.error());
    std::unordered_map<std::int64_t, std::int64_t> counts;
    auto read = for_each_row(*stmt, [&](const Statement& row) {
        counts.emplace(row.read_i64(0).value_or(0), row.read_i64(1).value_or(0));
        return true;
    });
    if (!read) return err(read.error());
    return counts;
}

Result<void> fold_pending_recalls(Database& db) {
    auto pending = pending_memories(db);
    if (!pending) return err(pending.error());
    if (*pending == 0) return ok();

    auto tx = Transaction::begin(db);
    if (!tx) return err(tx.error());
    auto all = db.prepare(fold_sql(""));
    if (!all) return err(all.error());
    if (!all->run()) {
        auto ids_stmt = db.prepare("SELECT memory_id FROM memory_recalls ORDER BY memory_id");
        if (!ids_stmt) return err(ids_stmt.error());
        auto ids = read_rows(*ids_stmt, [](RowReader& row) { return row.i64(0); });
        if (!ids) return err(ids.error());
        for (const auto id : *ids) {
            auto one = db.prepare(fold_sql(" AND memories.id = ?1"));
            if (one) (void)one->bind_i64(1, id).run();
        }
    }
    if (auto cleared = db.execute("DELETE FROM memory_recalls"); !cleared) return cleared;
    return tx->commit();
}

}  // namespace vh::database
