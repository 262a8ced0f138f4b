#include "database/memory_first_ranked.hpp"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "database/db.hpp"
#include "database/memory_functions.hpp"
#include "database/memory_queries.hpp"
#include "database/memory_recalls.hpp"
#include "database/read_rows.hpp"

namespace vh::database {
namespace {

// The bound of a memory's score (see the header). Under the conditions of the first branch the
// score, computed in doubles, never exceeds it: importance and recall factor are the bound's own
// and not below 0, and the decay factor 1 − decay is at most 1 for a decay not below 0 (or one
// that reads as 0); a decay factor below 0 makes the score at most 0. Rounding keeps that order.
// The index and the walk use this text unchanged, so SQLite reads the walk from the index.
constexpr std::string_view kRankBound =
    "CASE WHEN typeof(importance_score) IN ('real', 'integer') AND importance_score >= 0"
    " AND typeof(recall_frequency) = 'integer' AND recall_frequency >= 0"
    " THEN importance_score * (1.0 + 0.1 * recall_frequency) ELSE 9e999 END";

// The memories the bound cannot speak for, whatever their importance and recall count.
constexpr std::string_view kUnbounded = "decay_score < 0 OR typeof(content) <> 'text'";

// A listing asking for more than this many memories scores every memory: walking the bound's
// order would read as many rows.
constexpr std::size_t kMostListedByBound = 4096;

// Past this many rows walked in the bound's order (a store whose bounds barely differ), the
// listing scores every memory instead; walking a row costs a few times scanning one.
constexpr std::size_t kMostWalked = 8192;

// The memories `m` as the listing reads them: the id, then importance, decay and the recall
// count `recall` (row_score's columns from 1), then the columns `more`.
std::string candidate_sql(std::string_view recall, std::string_view more = {}) {
    return "SELECT m.id, m.importance_score, m.decay_score, " + std::string(recall) +
           (more.empty() ? "" : ", ") + std::string(more) + " FROM memories m";
}

MemoryItem scored(const Statement& row) {
    MemoryItem item;
    item.id = row.read_i64(0).value_or(0);
    item.score = row_score(row, 1);
    return item;
}

// The first `limit` of all memories in rank order, with their contents, ranked inside SQLite by
// vh_memory_rank over every row in id order (a scan of the table itself, so in rowid order), the
// pending recalls read first. None when a content is not text.
Result<std::optional<std::vector<MemoryItem>>> first_of_all(Database& db, std::size_t limit) {
    auto recalls = pending_recall_counts(db);
    if (!recalls) return err(recalls.error());
    FirstRanked first(limit);
    MemoryRankInput input{&first, &*recalls};
    auto stmt = db.prepare(
        "SELECT vh_memory_rank(m.id, m.importance_score, m.decay_score, m.recall_frequency, "
        "typeof(m.content) = 'text') FROM memories m NOT INDEXED");
    if (!stmt) return err(stmt.error());
    {
        RankingInto ranking(input);
        if (auto ranked = stmt->step(); !ranked) return err(ranked.error());
    }
    if (input.content_not_text) return std::optional<std::vector<MemoryItem>>{};
    auto items = std::move(first).take();
    if (auto filled = fill_contents(db, items); !filled) return err(filled.error());
    return std::optional{std::move(items)};
}

enum class Gathered { kRanked, kContentNotText, kScoreEvery };

// Every memory the bound cannot speak for (its own recall count, which the pending recalls may
// change), or kContentNotText when one's content is not text.
Result<std::optional<std::vector<MemoryItem>>> unbounded_memories(Database& db) {
    auto stmt = db.prepare(candidate_sql("m.recall_frequency", "typeof(m.content) = 'text'") +
                           " WHERE " + std::string(kUnbounded));
    if (!stmt) return err(stmt.error());
    std::vector<MemoryItem> items;
    bool content_is_text = true;
    auto read = for_each_row(*stmt, [&](const Statement& row) {
        content_is_text = row.read_i64(4).value_or(0) != 0;
        items.push_back(scored(row));
        return content_is_text;
    });
    if (!read) return err(read.error());
    if (!content_is_text) return std::optional<std::vector<MemoryItem>>{};
    return std::optional{std::move(items)};
}

// Ranks into `first` (of `limit` ≥ 1) every memory that can be among the first `limit`: the
// first `limit` in id order at their indexes, then those after them that can still rank, at
// indexes after `limit` in id order. kScoreEvery when the walk runs too long, or when the ids
// are negative (the indexes are made from them).
Result<Gathered> gather(Database& db, std::size_t limit, FirstRanked& first) {
    auto unbounded = unbounded_memories(db);
    if (!unbounded) return err(unbounded.error());
    if (!*unbounded) return Gathered::kContentNotText;

    auto head = db.prepare(candidate_sql(kRecallCountSql) +
                           std::string(kPendingRecallJoin) + " ORDER BY m.id LIMIT ?1");
    if (!head) return err(head.error());
    head->bind_i64(1, static_cast<std::int64_t>(limit));
    std::size_t read = 0;
    std::int64_t last_id = 0;
    auto first_rows = for_each_row(*head, [&](const Statement& row) {
        MemoryItem item = scored(row);
        last_id = item.id;
        first.add(std::move(item), read++);
        return true;
    });
    if (!first_rows) return err(first_rows.error());
    if (read < limit) return Gathered::kRanked;
    if (last_id < 0) return Gathered::kScoreEvery;

    // The memories after the first `limit` that are read on their own (`taken`), then the
    // others in the bound's order.
    std::unordered_set<std::int64_t> taken;
    const auto add_later = [&](MemoryItem item, bool read_alone) {
        if (item.id <= last_id) return;
        if (read_alone ? !taken.insert(item.id).second : taken.contains(item.id)) return;
        const auto index = limit + static_cast<std::size_t>(item.id);
        first.add(std::move(item), index);
    };
    auto pending = db.prepare(candidate_sql(kRecallCountSql) +
                              " JOIN memory_recalls r ON r.memory_id = m.id WHERE m.id > ?1");
    if (!pending) return err(pending.error());
    pending->bind_i64(1, last_id);
    auto pending_rows = for_each_row(*pending, [&](const Statement& row) {
        add_later(scored(row), true);
        return true;
    });
    if (!pending_rows) return err(pending_rows.error());
    for (auto& item : **unbounded) add_later(std::move(item), true);

    auto walk = db.prepare(candidate_sql("m.recall_frequency", kRankBound) + " ORDER BY " +
                           std::string(kRankBound) + " DESC");
    if (!walk) return err(walk.error());
    std::size_t walked = 0;
    bool too_long = false;
    auto walked_rows = for_each_row(*walk, [&](const Statement& row) {
        const auto bar = first.bar();
        if (bar && row.read_real_or(4, std::numeric_limits<double>::infinity()) < *bar) {
            return false;
        }
        if (++walked > kMostWalked) {
            too_long = true;
            return false;
        }
        add_later(scored(row), false);
        return true;
    });
    if (!walked_rows) return err(walked_rows.error());
    return too_long ? Gathered::kScoreEvery : Gathered::kRanked;
}

}  // namespace

Result<void> ensure_memory_rank_indexes(Database& db) {
    const std::string statements[] = {
        "CREATE INDEX IF NOT EXISTS memories_rank_bound ON memories ((" + std::string(kRankBound) +
            ") DESC)",
        "CREATE INDEX IF NOT EXISTS memories_unbounded ON memories (id) WHERE " +
            std::string(kUnbounded),
    };
    for (const auto& sql : statements) {
        if (auto done = db.execute(sql); !done) return done;
    }
    return ok();
}

Result<std::optional<std::vector<MemoryItem>>> first_ranked_memories(Database& db,
                                                                     std::size_t limit) {
    if (limit == 0 || limit > kMostListedByBound) return first_of_all(db, limit);
    FirstRanked first(limit);
    auto gathered = gather(db, limit, first);
    if (!gathered) return err(gathered.error());
    if (*gathered == Gathered::kContentNotText) return std::optional<std::vector<MemoryItem>>{};
    if (*gathered == Gathered::kScoreEvery) return first_of_all(db, limit);
    auto items = std::move(first).take();
    if (auto filled = fill_contents(db, items); !filled) return err(filled.error());
    return std::optional{std::move(items)};
}

Result<void> fill_contents(Database& db, std::vector<MemoryItem>& items) {
    std::vector<std::int64_t> ids;
    ids.reserve(items.size());
    for (const auto& item : items) ids.push_back(item.id);
    auto stmt = db.prepare(
        "SELECT id, content FROM memories WHERE id IN (SELECT value FROM json_each(?1))");
    if (!stmt) return err(stmt.error());
    stmt->bind_text(1, json_id_array(ids));
    auto contents = read_rows(*stmt, [](RowReader& row) {
        return std::pair{row.i64(0), row.text(1)};
    });
    if (!contents) return err(contents.error());
    std::unordered_map<std::int64_t, std::string> by_id(
        std::make_move_iterator(contents->begin()), std::make_move_iterator(contents->end()));
    for (auto& item : items) item.content = std::move(by_id[item.id]);
    return ok();
}

}  // namespace vh::database
