// Long-term memories: storing with tags, searching with ranking and recall counting, editing,
// forgetting, listings and the decay sweep.

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "database/db.hpp"
#include "database/like_pattern.hpp"
#include "database/memory_ranking.hpp"
#include "database/memory_queries.hpp"
#include "database/read_rows.hpp"
#include "text/numbers.hpp"

namespace vh::database {
namespace {

constexpr double kDefaultImportance = 0.5;

}  // namespace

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

// The memories matching the query with their scores, in id order.
Result<std::vector<MemoryItem>> read_matches(Database& db, std::string_view query) {
    auto stmt = db.prepare(kSearchMemoriesSql);
    if (!stmt) return err(stmt.error());
    stmt->bind_text(1, like_contains(query));
    const Statement& rows = *stmt;
    return read_rows(*stmt, [&rows](RowReader& row) {
        MemoryItem item;
        item.id = row.i64(0);
        item.content = row.text(1);
        item.score = memory_score(row.real_or(2, kDefaultImportance), row.real_or(3, 0.0),
                                  rows.read_i64(4).value_or(0));
        return item;
    });
}

std::vector<std::string> ranked_contents(std::vector<MemoryItem> items) {
    rank_by_score(items);
    std::vector<std::string> contents;
    contents.reserve(items.size());
    for (auto& item : items) contents.push_back(std::move(item.content));
    return contents;
}

}  // namespace

// Every hit counts as a recall. Scores come from the values read before the recall writes;
// a failing recall write is skipped.
Result<std::vector<std::string>> Database::search_memories(std::string_view query) {
    auto items = read_matches(*this, query);
    if (!items) return err(items.error());

    if (!items->empty()) {
        auto tx = Transaction::begin(*this);
        for (const auto& item : *items) {
            auto recall = prepare(
                "UPDATE memories SET recall_frequency = recall_frequency + 1, "
                "last_recalled_at = CURRENT_TIMESTAMP WHERE id = ?1");
            if (recall) (void)recall->bind_i64(1, item.id).run();
        }
        if (tx) (void)tx->commit();
    }
    return ranked_contents(std::move(*items));
}

Result<std::vector<std::string>> Database::list_ranked_memories() {
    auto items = read_matches(*this, "");
    if (!items) return err(items.error());
    return ranked_contents(std::move(*items));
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
    auto stmt = prepare(
        "SELECT content, importance_score, decay_score, recall_frequency FROM memories "
        "ORDER BY id");
    if (!stmt) return err(stmt.error());
    const Statement& rows = *stmt;
    return read_rows(*stmt, [&rows](RowReader& row) {
        return MemorySummary{row.text(0), row.real_or(1, kDefaultImportance), row.real_or(2, 0.0),
                             rows.read_i64(3).value_or(0)};
    });
}

// Reads every memory first, then writes in one transaction: decays below the deletion threshold
// are stored, the others deleted. The first failing update ends the sweep with its error; the
// updates before it are kept and nothing is deleted. Failing deletions are skipped.
Result<void> Database::decay_memories() {
    struct Aged {
        std::int64_t id;
        std::optional<double> importance;
        double hours;
    };
    std::vector<Aged> aged;
    {
        auto stmt = prepare(
            "SELECT id, importance_score, "
            "(julianday('now') - julianday(last_recalled_at)) * 24.0 FROM memories ORDER BY id");
        if (!stmt) return err(stmt.error());
        const Statement& rows = *stmt;
        auto read = read_rows(*stmt, [&rows](RowReader& row) {
            const auto importance = rows.read_real(1);
            return Aged{row.i64(0),
                        importance ? std::optional<double>(*importance) : std::nullopt,
                        row.real_or(2, 0.0)};
        });
        if (!read) return err(read.error());
        aged = std::move(*read);
    }
    if (aged.empty()) return ok();

    struct Update {
        std::int64_t id;
        double decay;
    };
    std::vector<Update> updates;
    std::vector<std::int64_t> deletions;
    for (const auto& memory : aged) {
        const double decay = decay_for(memory.importance, memory.hours);
        if (is_due_for_deletion(decay)) {
            deletions.push_back(memory.id);
        } else {
            updates.push_back({memory.id, decay});
        }
    }

    auto tx = Transaction::begin(*this);
    if (!tx) return err(tx.error());
    for (const auto& update : updates) {
        auto stmt = prepare("UPDATE memories SET decay_score = ?1 WHERE id = ?2");
        auto done = stmt ? stmt->bind_double(1, update.decay).bind_i64(2, update.id).run()
                         : Result<void>(err(stmt.error()));
        if (!done) {
            (void)tx->commit();
            return err(done.error());
        }
    }
    for (const auto id : deletions) {
        auto stmt = prepare("DELETE FROM memories WHERE id = ?1");
        if (stmt) (void)stmt->bind_i64(1, id).run();
    }
    return tx->commit();
}

Result<void> Database::update_last_recalled_at_for_test(std::int64_t id, double hours) {
    if (!std::isfinite(hours) || hours < 0.0) {
        return err("hours must be a finite number not below 0");
    }
    // Adding +0.0 turns -0.0 into 0, which keeps the modifier a single minus sign.
    const std::string modifier = "-" + text::format_real(hours + 0.0) + " hours";
    auto stmt = prepare("UPDATE memories SET last_recalled_at = datetime('now', ?1) WHERE id = ?2");
    if (!stmt) return err(stmt.error());
    return stmt->bind_text(1, modifier).bind_i64(2, id).run();
}

}  // namespace vh::database
