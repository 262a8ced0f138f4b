#pragma once
// The memory search as it was before the text index and the pending recalls, kept as the
// reference the store's faster paths are compared with, and a generated store to compare on.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "database/db.hpp"
#include "database/like_pattern.hpp"
#include "database/memory_queries.hpp"
#include "database/memory_ranking.hpp"
#include "database/read_rows.hpp"

namespace vh::test {

// The search statement: every memory joined with its tags, the row's own recall count.
inline constexpr std::string_view kScanSearch =
    "SELECT DISTINCT m.id, m.content, m.importance_score, m.decay_score, "
    "m.recall_frequency FROM memories m "
    "LEFT JOIN memory_tags t ON m.id = t.memory_id "
    "WHERE m.content LIKE ?1 ESCAPE '\\' OR t.tag LIKE ?1 ESCAPE '\\' "
    "ORDER BY m.id";

// The memories the scan finds for the query, ranked as the search ranks them.
inline std::vector<database::MemoryItem> scanned_items(database::Database& db,
                                                       std::string_view query) {
    auto stmt = db.prepare(kScanSearch);
    if (!stmt) throw std::runtime_error(stmt.error());
    stmt->bind_text(1, database::like_contains(query));
    const database::Statement& rows = *stmt;
    auto items = database::read_rows(*stmt, [&rows](database::RowReader& row) {
        database::MemoryItem item;
        item.id = row.i64(0);
        item.content = row.text(1);
        item.score = database::memory_score(row.real_or(2, 0.5), row.real_or(3, 0.0),
                                            rows.read_i64(4).value_or(0));
        return item;
    });
    if (!items) throw std::runtime_error(items.error());
    database::rank_by_score(*items);
    return std::move(items).value();
}

inline std::vector<std::string> contents_of(std::vector<database::MemoryItem> items,
                                            std::size_t limit = database::Database::kAllMemories) {
    std::vector<std::string> contents;
    for (auto& item : items) {
        if (contents.size() == limit) break;
        contents.push_back(std::move(item.content));
    }
    return contents;
}

// The contents the scan finds for the query, ranked as the search ranks them.
inline std::vector<std::string> scanned(database::Database& db, std::string_view query) {
    return contents_of(scanned_items(db, query));
}

// The whole search as it was: the scan, every hit's row counted as recalled at once, the first
// `limit` contents.
inline std::vector<std::string> search_before(database::Database& db, std::string_view query,
                                              std::size_t limit) {
    auto items = scanned_items(db, query);
    if (!items.empty()) {
        std::vector<std::int64_t> ids;
        for (const auto& item : items) ids.push_back(item.id);
        auto recall = db.prepare(
            "UPDATE memories SET recall_frequency = recall_frequency + 1, "
            "last_recalled_at = CURRENT_TIMESTAMP WHERE id IN (SELECT value FROM json_each(?1))");
        if (!recall) throw std::runtime_error(recall.error());
        if (auto done = recall->bind_text(1, database::json_id_array(ids)).run(); !done) {
            throw std::runtime_error(done.error());
        }
    }
    return contents_of(std::move(items), limit);
}

// Memory i: a unique number, words in mixed case, non-ASCII letters, the LIKE wildcards and
// the escape character, and 0 to 2 tags; importance in ten steps so that scores tie.
inline void fill_memories(database::Database& db, int count) {
    const char* words[] = {"Coffee", "tea", "ÉCOLE", "école", "50%", "5_0", "a\\b",
                           "quote\"d", "Straße", "NEAR or AND", "x"};
    const char* tags[] = {"preference", "Fact", "été", "100%", "tag_only"};
    auto tx = database::Transaction::begin(db);
    ASSERT_TRUE(tx);
    for (int i = 0; i < count; ++i) {
        std::string content = "note " + std::to_string(i) + " about " + words[i % 11];
        if (i % 7 == 0) content += " and " + std::string(words[(i / 7) % 11]);
        std::vector<std::string> memory_tags;
        for (int k = 0; k < i % 3; ++k) memory_tags.emplace_back(tags[(i + k) % 5]);
        ASSERT_TRUE(db.store_memory_autonomous(content, memory_tags, (i % 10) / 10.0));
    }
    ASSERT_TRUE(tx->commit());
}

}  // namespace vh::test
