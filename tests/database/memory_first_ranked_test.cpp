// The first few memories found through the bound of their scores: whatever the rows hold, the
// listing gives the old statement's ranking's head.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "database/db.hpp"
#include "database/memory_reference.hpp"
#include "database/store_fixture.hpp"

namespace vh::database {
namespace {

using ::testing::HasSubstr;

// The listing's first `limit` against the old statement's whole ranking, for several limits:
// one memory, a few, more than the first rows read at their places, more than the store holds.
void expect_heads_of_the_scan(Database& db) {
    const auto all = test::scanned_items(db, "");
    for (const std::size_t limit : std::initializer_list<std::size_t>{1, 3, 50, 200, 5000}) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        auto first = db.list_ranked_memories(limit);
        ASSERT_TRUE(first) << first.error();
        EXPECT_EQ(*first, test::contents_of(all, limit));
    }
}

TEST(FirstRankedByBound, GiveTheScansHeadWhateverTheRowsHold) {
    struct Case {
        const char* name;
        std::vector<std::string> changes;
    };
    // Memory i has importance (i % 10) / 10, so scores tie in groups of sixty, across the first
    // rows and the rest.
    const Case cases[] = {
        {"ties only", {}},
        {"decay and recalls spread",
         {"UPDATE memories SET decay_score = (id % 7) * 0.1, recall_frequency = id % 5"}},
        {"scores that are not numbers in the first rows and after",
         {"UPDATE memories SET importance_score = 9e999, decay_score = 1.0 "
          "WHERE id IN (1, 3, 250, 599)"}},
        {"a decay below 0 lifts a low score past its bound",
         {"UPDATE memories SET decay_score = -9.0 WHERE id = 502",
          "UPDATE memories SET decay_score = -9e999 WHERE id = 412"}},
        {"unreadable columns",
         {"UPDATE memories SET importance_score = 'high' WHERE id % 89 = 0",
          "UPDATE memories SET importance_score = NULL WHERE id % 79 = 0",
          "UPDATE memories SET recall_frequency = NULL WHERE id % 83 = 0",
          "UPDATE memories SET recall_frequency = 2.5 WHERE id % 71 = 0",
          "UPDATE memories SET decay_score = 'low' WHERE id % 67 = 0"}},
        {"signs out of the usual",
         {"UPDATE memories SET importance_score = -0.5, recall_frequency = -30 WHERE id = 555",
          "UPDATE memories SET importance_score = -0.9 WHERE id % 61 = 0",
          "UPDATE memories SET recall_frequency = -4 WHERE id % 59 = 0",
          "UPDATE memories SET decay_score = 1.5 WHERE id % 53 = 0",
          "UPDATE memories SET importance_score = 9e999 WHERE id = 444"}},
        {"every score below zero",
         {"UPDATE memories SET importance_score = -0.05 - importance_score, "
          "decay_score = (id % 7) * 0.1",
          "UPDATE memories SET importance_score = 0.5, recall_frequency = -30 WHERE id % 3 = 0"}},
        {"a huge recall count",
         {"UPDATE memories SET recall_frequency = 9000000000000000000 WHERE id = 333"}},
        {"ids below zero",
         {"INSERT INTO memories (id, content, importance_score) VALUES "
          "(-7, 'below zero a', 0.3), (-6, 'below zero b', 0.95), (-5, 'below zero c', 0.3)"}},
        {"no ranking indexes (a store where they could not be made)",
         {"DROP INDEX memories_rank_bound", "DROP INDEX memories_unbounded",
          "UPDATE memories SET decay_score = (id % 7) * 0.1, recall_frequency = id % 5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestStore store;
        auto db = store.open();
        test::fill_memories(db, 600);
        auto raw = store.raw();
        for (const auto& sql : c.changes) raw.exec(sql);
        expect_heads_of_the_scan(db);
    }
}

// Nine thousand memories of one importance whose decays differ: every bound is above the scores
// kept, so the walk gives way to scoring every memory, with the same answer.
TEST(FirstRankedByBound, BoundsTooAlikeToWalkScoreEveryMemory) {
    test::TestStore store;
    auto db = store.open();
    store.raw().exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 9000) "
        "INSERT INTO memories (content, importance_score, decay_score) "
        "SELECT 'alike ' || i, 0.5, ((i * 7) % 1000 + 1) / 2000.0 FROM n");
    expect_heads_of_the_scan(db);
}

TEST(FirstRankedByBound, AContentThatIsNotTextAfterTheFirstRowsFailsTheListing) {
    test::TestStore store;
    auto db = store.open();
    test::fill_memories(db, 100);
    store.raw().exec("UPDATE memories SET content = X'6869' WHERE id = 90");
    for (const std::size_t limit : std::initializer_list<std::size_t>{1, 50, 200}) {
        EXPECT_THAT(db.list_ranked_memories(limit).error(), HasSubstr("expected text, found blob"));
    }
}

}  // namespace
}  // namespace vh::database
