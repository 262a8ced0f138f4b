// Long-term memories: storing with tags, searching with ranking and recall counting, editing,
// forgetting, listings and the decay sweep.

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "database/db.hpp"
#include "database/like_pattern.hpp"
#include "database/memory_first_ranked.hpp"
#include "database/memory_index.hpp"
#include "database/memory_ranking.hpp"
#include "database/memory_queries.hpp"
#include "database/memory_recalls.hpp"
#include "database/read_rows.hpp"
#include "text/numbers.hpp"
#include "text/utf8.hpp"

namespace vh::database {
// The row, its tags and the relationship extraction commit together. A failing tag still keeps
// the row and the tags before it (and skips the extraction), as each statement used to commit
// on its own.
Result<std::int64_t> Database::store_memory_autonomous(std::string_view content,
                                                       std::vector<std::string> tags,
                                                       double importance) {
    auto tx = Transaction::begin(*this);
    if (!tx) return err(tx.error());

    auto insert = prepare(
        "INSERT INTO memories (content, importance_score, decay_score, recall_frequency, "
        "last_recalled_at) VALUES (?1, ?2, 0.0, 0, CURRENT_TIMESTAMP)");
    if (!insert) return err(insert.error());
    const double stored_importance = clamp_importance(importance);
    if (auto done = insert->bind_text(1, content).bind_double(2, stored_importance).run(); !done) {
        return err(done.error());
    }
    const std::int64_t id = last_insert_rowid();

    for (const auto& tag : tags) {
        auto tag_insert =
            prepare("INSERT OR IGNORE INTO memory_tags (memory_id, tag) VALUES (?1, ?2)");
        auto done = tag_insert ? tag_insert->bind_i64(1, id).bind_text(2, tag).run()
                               : Result<void>(err(tag_insert.error()));
        if (!done) {
            (void)tx->commit();
            return err(done.error());
        }
    }

    auto_extract_relationships(content);

    if (auto committed = tx->commit(); !committed) return err(committed.error());
    return id;
}

Result<std::int64_t> Database::store_memory(std::string_view content,
                                            std::vector<std::string> tags) {
    return store_memory_autonomous(content, std::move(tags), kDefaultImportance);
}

namespace {

std::size_t code_points(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); ++count) text::next_code_point(text, pos);
    return count;
}

// The statement finding the query's memories: every memory for the empty query, the text index
// for three code points or more (when the store has it), else the scan. `content` is
// kContentRead or kContentUnread (memory_queries.hpp).
Result<Statement> matching_statement(Database& db, std::string_view query,
                                     std::string_view content) {
    if (query.empty()) return db.prepare(memory_match_sql("SELECT ", content, kAllMemoriesTail));
    if (text::is_valid_utf8(query) && code_points(query) >= kIndexedQueryCodePoints) {
        if (auto indexed =
                db.prepare(memory_match_sql("SELECT ", content, kIndexedSearchMemoriesTail))) {
            indexed->bind_text(1, like_contains(query)).bind_text(2, memory_index_phrase(query));
            return indexed;
        }
    }
    auto scan = db.prepare(memory_match_sql(kSearchMemoriesHead, content, kSearchMemoriesTail));
    if (scan) scan->bind_text(1, like_contains(query));
    return scan;
}

// Hands each memory matching the query to `take` in id order, with its score, and with its
// content when `with_content`, else with an empty content (a content that is not text still
// fails the read).
template <class Take>
Result<void> for_each_match(Database& db, std::string_view query, bool with_content, Take take) {
    auto stmt = matching_statement(db, query, with_content ? kContentRead : kContentUnread);
    if (!stmt) return err(stmt.error());
    for (;;) {
        auto has_row = stmt->step();
        if (!has_row) return err(has_row.error());
        if (!*has_row) return ok();
        RowReader row(*stmt);
        MemoryItem item;
        item.id = row.i64(0);
        if (with_content) {
            item.content = row.text(1);
        } else {
            (void)row.optional_text(1);
        }
        item.score = row_score(*stmt, 2);
        if (!row.ok()) return err(row.error());
        take(std::move(item));
    }
}

// The first `limit` matching memories in rank order, with their contents, and the ids of every
// match (when `all_ids` is given). A caller keeping every memory reads the contents with the
// scores; one keeping a few ranks the matches as they are read, holding only the best, and
// reads the contents of those few.
Result<std::vector<MemoryItem>> first_matches(Database& db, std::string_view query,
                                              std::size_t limit,
                                              std::vector<std::int64_t>* all_ids) {
    const auto note = [all_ids](const MemoryItem& item) {
        if (all_ids != nullptr) all_ids->push_back(item.id);
    };
    if (limit == Database::kAllMemories) {
        std::vector<MemoryItem> items;
        auto read = for_each_match(db, query, true, [&](MemoryItem item) {
            note(item);
            items.push_back(std::move(item));
        });
        if (!read) return err(read.error());
        rank_by_score(items);
        return items;
    }
    if (query.empty() && all_ids == nullptr) {
        auto first = first_ranked_memories(db, limit);
        if (!first) return err(first.error());
        if (*first) return std::move(**first);
    }
    FirstRanked first(limit);
    auto read = for_each_match(db, query, false, [&](MemoryItem item) {
        note(item);
        first.add(std::move(item));
    });
    if (!read) return err(read.error());
    auto items = std::move(first).take();
    if (auto filled = fill_contents(db, items); !filled) return err(filled.error());
    return items;
}

// The contents of the first `limit` memories matching the query in rank order, every match
// counted as a recall when `recall` (count_recalls). Scores come from the values read before the
// recall writes; a failing recall write is skipped. The reads take no write lock, as a search
// always has: the connection is used by one caller at a time and no other connection changes
// the memories.
Result<std::vector<std::string>> ranked_search(Database& db, std::string_view query,
                                               std::size_t limit, bool recall) {
    std::vector<std::int64_t> ids;
    auto items = first_matches(db, query, limit, recall ? &ids : nullptr);
    if (!items) return err(items.error());
    if (!ids.empty()) count_recalls(db, ids);
    std::vector<std::string> contents;
    contents.reserve(items->size());
    for (auto& item : *items) contents.push_back(std::move(item.content));
    return contents;
}

}  // namespace

Result<std::vector<std::string>> Database::search_memories(std::string_view query,
                                                           std::size_t limit) {
    return ranked_search(*this, query, limit, true);
}

Result<std::vector<std::string>> Database::list_ranked_memories(std::size_t limit) {
    return ranked_search(*this, "", limit, false);
}

Result<std::int64_t> Database::last_memory_id() {
    auto stmt = prepare("SELECT COALESCE(MAX(id), 0) FROM memories");
    if (!stmt) return err(stmt.error());
    return read_single_i64(*stmt);
}

Result<std::vector<std::string>> Database::memory_contents_after(std::int64_t id) {
    auto stmt = prepare("SELECT content FROM memories WHERE id > ?1 ORDER BY id");
    if (!stmt) return err(stmt.error());
    stmt->bind_i64(1, id);
    return read_rows(*stmt, [](RowReader& row) { return row.text(0); });
}

Result<void> Database::update_memory(std::int64_t id, std::string_view content) {
    auto stmt = prepare("UPDATE memories SET content = ?1 WHERE id = ?2");
    if (!stmt) return err(stmt.error());
    return stmt->bind_text(1, content).bind_i64(2, id).run();
}

Result<void> Database::forget_memory(std::int64_t id) {
    auto stmt = prepare("DELETE FROM memories WHERE id = ?1");
    if (!stmt) return err(stmt.error());
    return stmt->bind_i64(1, id).run();
}

Result<std::int64_t> Database::get_memories_count() {
    auto stmt = prepare("SELECT COUNT(*) FROM memories");
    if (!stmt) return err(stmt.error());
    return read_single_i64(*stmt);
}

Result<std::vector<MemoryRow>> Database::get_all_memories_raw() {
    auto stmt = prepare("SELECT id, content, importance_score FROM memories ORDER BY id");
    if (!stmt) return err(stmt.error());
    return read_rows(*stmt, [](RowReader& row) {
        return MemoryRow{row.i64(0), row.text(1), row.real_or(2, kDefaultImportance)};
    });
}

Result<std::vector<MemorySummary>> Database::get_all_memories_summary_raw() {
    auto stmt = prepare("SELECT m.content, m.importance_score, m.decay_score, " +
                        std::string(kRecallCountSql) + " FROM memories m" +
                        std::string(kPendingRecallJoin) + " ORDER BY m.id");
    if (!stmt) return err(stmt.error());
    const Statement& rows = *stmt;
    return read_rows(*stmt, [&rows](RowReader& row) {
        return MemorySummary{row.text(0), row.real_or(1, kDefaultImportance), row.real_or(2, 0.0),
                             rows.read_i64(3).value_or(0)};
    });
}

namespace {

// The sweep's statements: `head`, then the decay or the deletion test of each memory from its
// importance and the hours since its last recall against the "now" bound as ?1, then `tail`.
std::string sweep_sql(std::string_view head, std::string_view function, std::string_view tail) {
    return std::string(head) + std::string(function) +
           "(importance_score, (?1 - julianday(last_recalled_at)) * 24.0)" + std::string(tail);
}

// The sweep's updates one row at a time in id order, for a store where the set-based update
// failed: the updates before the first failing one are kept and its error returned.
Result<void> store_decays_row_by_row(Database& db, double julian_now) {
    auto read = db.prepare(sweep_sql("SELECT id, ", "vh_memory_decay",
                                     " FROM memories WHERE NOT " +
                                         sweep_sql("", "vh_memory_forgotten", " ORDER BY id")));
    if (!read) return err(read.error());
    read->bind_double(1, julian_now);
    auto decays = read_rows(*read, [](RowReader& row) {
        return std::pair{row.i64(0), row.real(1)};
    });
    if (!decays) return err(decays.error());
    for (const auto& [id, decay] : *decays) {
        auto update = db.prepare("UPDATE memories SET decay_score = ?1 WHERE id = ?2");
        if (!update) return err(update.error());
        if (auto done = update->bind_double(1, decay).bind_i64(2, id).run(); !done) return done;
    }
    return ok();
}

}  // namespace

// The pending recalls are folded first, so the decays start from every recall's time. Then one
// transaction of two set-based statements against one "now" taken before: the memories whose
// decay passes the deletion threshold are deleted (their tags, index rows and pending recalls
// go with them), then every memory left stores its decay, so each row's decay is computed once
// for the deletion test and once for the update. When the update fails the transaction is
// rolled back (nothing deleted) and the rows are written one at a time in id order up to the
// failing one; those are kept and its error is returned.
Result<void> Database::decay_memories() {
    if (auto folded = fold_pending_recalls(*this); !folded) return folded;
    auto now = prepare("SELECT julianday('now')");
    if (!now) return err(now.error());
    if (auto stepped = now->step(); !stepped) return err(stepped.error());
    const double julian_now = now->read_real_or(0, 0.0);

    Result<void> refused = ok();
    {
        auto tx = Transaction::begin(*this);
        if (!tx) return err(tx.error());
        auto forget = prepare(sweep_sql("DELETE FROM memories WHERE ", "vh_memory_forgotten", ""));
        if (forget) (void)forget->bind_double(1, julian_now).run();
        auto update =
            prepare(sweep_sql("UPDATE memories SET decay_score = ", "vh_memory_decay", ""));
        if (!update) return err(update.error());
        refused = update->bind_double(1, julian_now).run();
        if (refused) return tx->commit();
    }
    auto tx = Transaction::begin(*this);
    if (!tx) return err(tx.error());
    auto kept = store_decays_row_by_row(*this, julian_now);
    (void)tx->commit();
    return kept ? refused : kept;
}

Result<void> Database::update_last_recalled_at_for_test(std::int64_t id, double hours) {
    if (!std::isfinite(hours) || hours < 0.0) {
        return err("hours must be a finite number not below 0");
    }
    // Adding +0.0 turns -0.0 into 0, which keeps the modifier a single minus sign.
    const std::string modifier = "-" + text::format_real(hours + 0.0) + " hours";
    // A pending recall folded later would move the time forward again.
    if (auto folded = fold_pending_recalls(*this); !folded) return folded;
    auto stmt = prepare("UPDATE memories SET last_recalled_at = datetime('now', ?1) WHERE id = ?2");
    if (!stmt) return err(stmt.error());
    return stmt->bind_text(1, modifier).bind_i64(2, id).run();
}

}  // namespace vh::database
