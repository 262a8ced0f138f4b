// Recalls left pending by searches with many hits: every reader sees the counts the rows hold
// once they are folded in, and the fold happens before anything that needs the rows themselves.

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <tuple>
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
using ::testing::HasSubstr;

using Summary = std::vector<std::tuple<std::string, double, double, std::int64_t>>;

Summary summary_of(Database& db) {
    auto rows = db.get_all_memories_summary_raw();
    if (!rows) throw std::runtime_error(rows.error());
    Summary summary;
    for (const auto& row : *rows) {
        summary.emplace_back(row.content, row.importance, row.decay, row.recall_frequency);
    }
    return summary;
}

std::vector<std::string> found(Result<std::vector<std::string>> contents) {
    if (!contents) throw std::runtime_error(contents.error());
    return std::move(contents).value();
}

// Both stores hold the same memories, with the same unreadable and NaN-scored rows.
void fill_alike(test::TestStore& store, Database& db) {
    test::fill_memories(db, 5000);
    auto raw = store.raw();
    raw.exec("UPDATE memories SET importance_score = 9e999, decay_score = 1.0 WHERE id % 97 = 0");
    raw.exec("UPDATE memories SET importance_score = 'high' WHERE id % 89 = 0");
    raw.exec("UPDATE memories SET recall_frequency = NULL WHERE id % 83 = 0");
}

// One store runs the store's own calls, the other the statements as they were (every recall
// written into its row at once); after every step of a random run both give the same answers.
TEST(PendingRecalls, EveryStepGivesWhatTheOldStatementsGive) {
    test::TestStore fast_store;
    test::TestStore old_store;
    auto fast = fast_store.open();
    auto old = old_store.open();
    fill_alike(fast_store, fast);
    fill_alike(old_store, old);

    // Hit counts from none and a few (written at once) through hundreds and a thousand (left
    // pending; four of the "note N" queries together pass the pending bound) to every memory.
    const char* queries[] = {"",        "note 1",  "note 2", "note 3", "note 4", "note 12",
                             "note 123", "note 4999", "tea",  "école", "x",      "50%",
                             "tag_only", "Fact",    "ote",    "nothing like it"};
    const std::size_t limits[] = {Database::kAllMemories, 1, 5, 50};
    std::mt19937 random(34);
    const auto pick = [&random](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    std::int64_t last_id = 5000;
    for (int step = 0; step < 150; ++step) {
        const std::size_t kind = pick(10);
        SCOPED_TRACE("step " + std::to_string(step) + " kind " + std::to_string(kind));
        if (kind < 6) {
            const char* query = queries[pick(std::size(queries))];
            const std::size_t limit = limits[pick(std::size(limits))];
            SCOPED_TRACE(std::string(query) + " limit " + std::to_string(limit));
            ASSERT_EQ(found(fast.search_memories(query, limit)),
                      test::search_before(old, query, limit));
        } else if (kind == 6) {
            const std::size_t limit = limits[pick(std::size(limits))];
            ASSERT_EQ(found(fast.list_ranked_memories(limit)),
                      test::contents_of(test::scanned_items(old, ""), limit));
        } else if (kind == 7) {
            const auto id = static_cast<std::int64_t>(pick(static_cast<std::size_t>(last_id))) + 1;
            ASSERT_TRUE(fast.forget_memory(id));
            ASSERT_TRUE(old.forget_memory(id));
        } else if (kind == 8) {
            const std::string content = "note " + std::to_string(step) + " stored later";
            const auto stored = fast.store_memory(content, {"Fact"});
            ASSERT_TRUE(stored);
            const auto stored_old = old.store_memory(content, {"Fact"});
            ASSERT_TRUE(stored_old);
            ASSERT_EQ(*stored_old, *stored);
            last_id = *stored;
        } else {
            ASSERT_EQ(summary_of(fast), summary_of(old));
        }
    }
    ASSERT_EQ(summary_of(fast), summary_of(old));

    // Closed, the store's file holds every recall in its rows.
    { Database closing = std::move(fast); }
    auto fast_raw = fast_store.raw();
    auto old_raw = old_store.raw();
    const std::string rows =
        "SELECT id, content, importance_score, decay_score, recall_frequency FROM memories "
        "ORDER BY id";
    EXPECT_EQ(fast_raw.rows(rows), old_raw.rows(rows));
    EXPECT_EQ(fast_raw.count("memory_recalls"), 0);
    old_raw.exec("ATTACH '" + fast_store.path() + "' AS fast");
    EXPECT_EQ(old_raw.scalar("SELECT COUNT(*) FROM memories o JOIN fast.memories f USING (id) "
                             "WHERE abs(julianday(o.last_recalled_at) - "
                             "julianday(f.last_recalled_at)) * 86400.0 > 2.0"),
              "0");
}

class PendingRecall : public test::OpenStoreTest {
protected:
    // `count` memories "item N" of importance 0.5, all last recalled 700 hours ago (past the
    // sweep's deletion bound), and one "other" memory of importance 0.55.
    void fill(int count) {
        auto tx = Transaction::begin(db);
        ASSERT_TRUE(tx);
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(db.store_memory("item " + std::to_string(i), {}));
        }
        ASSERT_TRUE(tx->commit());
        raw.exec("UPDATE memories SET last_recalled_at = datetime('now', '-700 hours')");
        ASSERT_TRUE(db.store_memory_autonomous("other", {}, 0.55));
    }

    std::string recall_of(std::int64_t id) {
        return raw.scalar("SELECT recall_frequency FROM memories WHERE id = " +
                          std::to_string(id)).value_or("NULL");
    }
};

TEST_F(PendingRecall, ManyHitsWaitBesideTheRowsAndReadersCountThem) {
    fill(20);
    ASSERT_EQ(found(db.search_memories("item")).size(), 20u);
    EXPECT_EQ(recall_of(1), "0");
    EXPECT_EQ(raw.scalar("SELECT pending FROM memory_recalls WHERE memory_id = 1"), "1");
    ASSERT_EQ(found(db.search_memories("item")).size(), 20u);
    EXPECT_EQ(raw.scalar("SELECT pending FROM memory_recalls WHERE memory_id = 1"), "2");

    // Recalled twice, 0.5 x 1.2 ranks above "other" (0.55); the rows alone would not.
    EXPECT_EQ(found(db.list_ranked_memories(1)), std::vector<std::string>{"item 0"});
    EXPECT_EQ(std::get<3>(summary_of(db).front()), 2);

    // Forgetting a memory takes its pending recalls with it.
    ASSERT_TRUE(db.forget_memory(1));
    EXPECT_EQ(raw.count("memory_recalls"), 19);
}

TEST_F(PendingRecall, AFewHitsAreWrittenAtOnceAndKeepTheLatestTime) {
    fill(20);
    ASSERT_EQ(found(db.search_memories("item")).size(), 20u);
    raw.exec("UPDATE memory_recalls SET recalled_at = datetime('now', '-1 hours')");
    ASSERT_EQ(found(db.search_memories("item 1")).size(), 11u);  // item 1, item 10..19
    EXPECT_EQ(recall_of(2), "1");
    EXPECT_EQ(raw.scalar("SELECT abs(julianday(recalled_at) - julianday('now')) * 86400.0 < 2 "
                         "FROM memory_recalls WHERE memory_id = 2"),
              "1");
    ASSERT_TRUE(fold_pending_recalls(db));
    EXPECT_EQ(recall_of(2), "2");
    EXPECT_EQ(raw.scalar("SELECT abs(julianday(last_recalled_at) - julianday('now')) * 86400.0 "
                         "< 2 FROM memories WHERE id = 2"),
              "1");
}

TEST_F(PendingRecall, TheSweepAndAMovedRecallTimeSeeThePendingRecalls) {
    fill(20);
    const auto faded = db.store_memory("faded", {});
    ASSERT_TRUE(faded);
    ASSERT_TRUE(db.update_last_recalled_at_for_test(*faded, 700.0));
    // The items were recalled by the search just now, not 700 hours ago: the sweep keeps them.
    ASSERT_EQ(found(db.search_memories("item")).size(), 20u);
    ASSERT_TRUE(db.decay_memories());
    EXPECT_EQ(raw.count("memories"), 21);
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM memories WHERE content = 'faded'"), "0");
    EXPECT_EQ(raw.count("memory_recalls"), 0);

    // Moved back after a search, the time stays where it was moved, past the bound.
    ASSERT_EQ(found(db.search_memories("item")).size(), 20u);
    ASSERT_TRUE(db.update_last_recalled_at_for_test(1, 800.0));
    EXPECT_EQ(recall_of(1), "2");
    ASSERT_TRUE(db.decay_memories());
    EXPECT_EQ(raw.count("memories"), 20);
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM memories WHERE id = 1"), "0");
}

TEST_F(PendingRecall, TooManyPendingAreFoldedAtOnce) {
    fill(5000);
    // "item N" finds N, N0..N9, N00..N99 and N000..N999: 1,111 items each, so the fourth search
    // takes the memories with recalls pending past the bound.
    static_assert(3 * 1111 <= kMostPendingRecalls && 4 * 1111 > kMostPendingRecalls);
    for (const char* query : {"item 1", "item 2", "item 3"}) {
        ASSERT_EQ(found(db.search_memories(query)).size(), 1111u);
    }
    EXPECT_EQ(raw.count("memory_recalls"), 3 * 1111);
    EXPECT_EQ(raw.scalar("SELECT SUM(recall_frequency) FROM memories"), "0");
    ASSERT_EQ(found(db.search_memories("item 4")).size(), 1111u);
    EXPECT_EQ(raw.count("memory_recalls"), 0);
    EXPECT_EQ(raw.scalar("SELECT SUM(recall_frequency) FROM memories"), "4444");
}

TEST_F(PendingRecall, ARowRefusingItsRecallLosesOnlyItsOwn) {
    fill(40);
    raw.exec("CREATE TRIGGER no_recall BEFORE UPDATE OF recall_frequency ON memories "
             "WHEN OLD.id = 2 BEGIN SELECT RAISE(ABORT, 'recall refused'); END");
    // Written at once (3 hits) and left pending (40 hits), then folded.
    for (const char* query : {"item 1", "item"}) {
        SCOPED_TRACE(query);
        ASSERT_FALSE(found(db.search_memories(query)).empty());
    }
    ASSERT_TRUE(fold_pending_recalls(db));
    EXPECT_EQ(recall_of(1), "1");
    EXPECT_EQ(recall_of(2), "0");
    EXPECT_EQ(recall_of(11), "2");
    EXPECT_EQ(raw.count("memory_recalls"), 0);
}

TEST(PendingRecallStore, AnOlderStoreGainsTheTableAndAClosedStoreHoldsEveryRecall) {
    test::TestStore store;
    {
        auto db = store.open();
        ASSERT_TRUE(db.store_memory("kept", {}));
    }
    store.raw().exec("DROP TABLE memory_recalls");
    {
        auto db = store.open();
        for (int i = 0; i < 30; ++i) ASSERT_TRUE(db.store_memory("many " + std::to_string(i), {}));
        ASSERT_EQ(found(db.search_memories("many")).size(), 30u);
        EXPECT_EQ(store.raw().count("memory_recalls"), 30);
    }
    auto raw = store.raw();
    EXPECT_EQ(raw.count("memory_recalls"), 0);
    EXPECT_EQ(raw.scalar("SELECT SUM(recall_frequency) FROM memories"), "30");
}

}  // namespace
}  // namespace vh::database
