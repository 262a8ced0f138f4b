// The memory text index: searches through it give the scan's memories in the scan's order, the
// index follows every change of the memories and their tags, and an older store gains it when
// opened.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "database/db.hpp"
#include "database/memory_recalls.hpp"
#include "database/memory_reference.hpp"
#include "database/store_fixture.hpp"

namespace vh::database {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each memory's recall count as the row holds it once the pending recalls are folded in.
std::map<std::string, std::string> recall_counts(test::RawDb& raw) {
    std::map<std::string, std::string> counts;
    for (const auto& row :
         raw.rows("SELECT m.content, " + std::string(kRecallCountSql) + " FROM memories m" +
                  std::string(kPendingRecallJoin))) {
        counts[*row[0]] = *row[1];
    }
    return counts;
}

class MemoryIndex : public test::OpenStoreTest {};

TEST_F(MemoryIndex, SearchesGiveTheScansMemoriesInItsOrderAndCountTheSameRecalls) {
    test::fill_memories(db, 3000);
    // Scores that are not numbers keep their place; unreadable columns read by the rules.
    raw.exec("UPDATE memories SET importance_score = 9e999, decay_score = 1.0 WHERE id % 97 = 0");
    raw.exec("UPDATE memories SET importance_score = 'high' WHERE id % 89 = 0");
    const char* queries[] = {
        "",          // every memory
        "x",         // one code point
        "é",         // one code point, two bytes
        "%", "_", "\\",
        "50",        // two code points
        "note",      // every memory, through the index
        "coffee",    // case folded by LIKE
        "ÉCOLE",     // not folded by LIKE outside ASCII
        "école",
        "straße", "STRASSE",
        "50%", "5_0", "a\\b", "quote\"d", "\"",  // wildcards, escape, the phrase quote
        "near or and", "tag_only", "100%", "été",  // words of the index syntax, tag-only hits
        "ote 1", "e 29 ab",  // across words
        "no such memory",
    };
    // A search keeping the first few still counts every hit as recalled.
    for (const std::size_t limit : {Database::kAllMemories, std::size_t{3}}) {
        for (const char* query : queries) {
            SCOPED_TRACE(std::string(query) + " limit " + std::to_string(limit));
            // The old statement reads the rows alone: the recalls earlier searches left
            // pending go into them first.
            ASSERT_TRUE(fold_pending_recalls(db));
            std::vector<std::string> expected = test::scanned(db, query);
            std::vector<std::string> hits = expected;
            std::sort(hits.begin(), hits.end());
            expected.resize(std::min(expected.size(), limit));
            const auto before = recall_counts(raw);
            auto found = db.search_memories(query, limit);
            ASSERT_TRUE(found) << found.error();
            EXPECT_EQ(*found, expected);
            const auto after = recall_counts(raw);
            std::vector<std::string> recalled;
            for (const auto& [content, count] : after) {
                if (count != before.at(content)) recalled.push_back(content);
            }
            EXPECT_EQ(recalled, hits);
        }
    }
}

TEST_F(MemoryIndex, TheFirstFewAreTheFullRankingsHead) {
    test::fill_memories(db, 500);
    raw.exec("UPDATE memories SET importance_score = 9e999, decay_score = 1.0 WHERE id IN (2, 7)");
    const auto all = db.list_ranked_memories();
    ASSERT_TRUE(all);
    for (const std::size_t limit : {std::size_t{0}, std::size_t{1}, std::size_t{3},
                                    std::size_t{8}, std::size_t{50}, std::size_t{499},
                                    std::size_t{500}, std::size_t{900}}) {
        SCOPED_TRACE(limit);
        const auto first = db.list_ranked_memories(limit);
        ASSERT_TRUE(first);
        const std::vector<std::string> head(
            all->begin(), all->begin() + static_cast<std::ptrdiff_t>(std::min(limit, all->size())));
        EXPECT_EQ(*first, head);
    }
    const auto whole = db.search_memories("note");
    const auto top = db.search_memories("note", 5);
    ASSERT_TRUE(whole && top);
    EXPECT_EQ(*top, std::vector<std::string>(whole->begin(), whole->begin() + 5));
}

TEST_F(MemoryIndex, FollowsEveryChangeOfMemoriesAndTags) {
    const auto tea = db.store_memory("Ana likes green tea", {"drinks"});
    ASSERT_TRUE(tea);
    const auto other = db.store_memory("Ben plays chess", {});
    ASSERT_TRUE(other);
    EXPECT_THAT(*db.search_memories("green"), ElementsAre("Ana likes green tea"));
    EXPECT_THAT(*db.search_memories("drink"), ElementsAre("Ana likes green tea"));

    ASSERT_TRUE(db.update_memory(*tea, "Ana likes black coffee"));
    EXPECT_THAT(*db.search_memories("green"), IsEmpty());
    EXPECT_THAT(*db.search_memories("black"), ElementsAre("Ana likes black coffee"));

    ASSERT_TRUE(db.execute("INSERT INTO memory_tags (memory_id, tag) VALUES (" +
                           std::to_string(*other) + ", 'hobby')"));
    EXPECT_THAT(*db.search_memories("hobby"), ElementsAre("Ben plays chess"));
    ASSERT_TRUE(db.execute("UPDATE memory_tags SET tag = 'game' WHERE tag = 'hobby'"));
    EXPECT_THAT(*db.search_memories("hobby"), IsEmpty());
    EXPECT_THAT(*db.search_memories("game"), ElementsAre("Ben plays chess"));
    ASSERT_TRUE(db.execute("DELETE FROM memory_tags WHERE tag = 'drinks'"));
    EXPECT_THAT(*db.search_memories("drink"), IsEmpty());

    ASSERT_TRUE(db.forget_memory(*other));
    EXPECT_THAT(*db.search_memories("game"), IsEmpty());
    EXPECT_THAT(*db.search_memories("chess"), IsEmpty());
    // The sweep's deletion takes the row of the index with it.
    ASSERT_TRUE(db.update_last_recalled_at_for_test(*tea, 5000.0));
    ASSERT_TRUE(db.decay_memories());
    EXPECT_THAT(*db.search_memories("coffee"), IsEmpty());
    EXPECT_EQ(raw.count("memory_text"), 0);
}

TEST(MemoryIndexMigration, AnOlderStoreGainsTheIndexOnceWithItsRowsUnchanged) {
    test::TestStore store;
    {
        auto raw = store.raw();
        raw.exec(
            "CREATE TABLE memories (id INTEGER PRIMARY KEY AUTOINCREMENT, content TEXT NOT NULL,"
            " importance_score REAL DEFAULT 0.5, decay_score REAL DEFAULT 0.0,"
            " recall_frequency INTEGER DEFAULT 0,"
            " last_recalled_at DATETIME DEFAULT CURRENT_TIMESTAMP,"
            " created_at DATETIME DEFAULT CURRENT_TIMESTAMP);"
            "CREATE TABLE memory_tags (memory_id INTEGER, tag TEXT NOT NULL,"
            " PRIMARY KEY (memory_id, tag),"
            " FOREIGN KEY (memory_id) REFERENCES memories(id) ON DELETE CASCADE);"
            "INSERT INTO memories (content) VALUES ('User prefers dark mode'),"
            " ('Ana likes tea'), ('the boiler check is on friday');"
            "INSERT INTO memory_tags VALUES (1, 'preference'), (2, 'relationship'),"
            " (2, 'fact');");
    }
    {
        auto db = store.open();
        EXPECT_THAT(*db.search_memories("dark mode"), ElementsAre("User prefers dark mode"));
        EXPECT_THAT(*db.search_memories("relation"), ElementsAre("Ana likes tea"));
        EXPECT_THAT(*db.search_memories("boiler"), ElementsAre("the boiler check is on friday"));
    }
    auto raw = store.raw();
    EXPECT_EQ(raw.count("memories"), 3);
    EXPECT_EQ(raw.count("memory_tags"), 3);
    EXPECT_EQ(raw.count("memory_text"), 3);
    const auto schema = raw.rows("SELECT type, name, sql FROM sqlite_master ORDER BY name");
    const auto index_rows = raw.rows("SELECT rowid, content, tags FROM memory_text");
    {
        auto again = store.open();
        EXPECT_THAT(*again.search_memories("tea"), ElementsAre("Ana likes tea"));
    }
    EXPECT_EQ(raw.rows("SELECT type, name, sql FROM sqlite_master ORDER BY name"), schema);
    EXPECT_EQ(raw.rows("SELECT rowid, content, tags FROM memory_text"), index_rows);
}

}  // namespace
}  // namespace vh::database
