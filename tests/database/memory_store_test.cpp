// Storing, searching, listing, forgetting and decaying memories on a real store file.

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "database/db.hpp"
#include "database/store_fixture.hpp"

namespace vh::database {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class MemoryStore : public test::OpenStoreTest {
protected:
    std::int64_t remember(const std::string& content, std::vector<std::string> tags = {},
                          double importance = 0.5) {
        auto id = db.store_memory_autonomous(content, std::move(tags), importance);
        if (!id) throw std::runtime_error("store failed: " + id.error());
        return *id;
    }

    std::vector<std::string> search(const std::string& query) {
        auto hits = db.search_memories(query);
        if (!hits) throw std::runtime_error("search failed: " + hits.error());
        return *hits;
    }

    // One column of one memory, as SQLite's text form (none for NULL or no row).
    test::Cell column(std::int64_t id, const std::string& name) {
        const auto rows =
            raw.rows("SELECT " + name + " FROM memories WHERE id = " + std::to_string(id));
        return rows.empty() ? test::Cell{} : rows.front().front();
    }

    double real_column(std::int64_t id, const std::string& name) {
        const auto cell = column(id, name);
        if (!cell) throw std::runtime_error(name + " is NULL or missing");
        return std::stod(*cell);
    }

    std::vector<std::string> tags_of(std::int64_t id) {
        std::vector<std::string> tags;
        for (const auto& row : raw.rows("SELECT tag FROM memory_tags WHERE memory_id = " +
                                        std::to_string(id) + " ORDER BY rowid")) {
            tags.push_back(row.front().value_or("NULL"));
        }
        return tags;
    }

    // Seconds between a memory's last recall and the SQL time expression `when`.
    double seconds_from(std::int64_t id, const std::string& when) {
        return std::stod(*raw.scalar(
            "SELECT abs(julianday(last_recalled_at) - julianday(" + when + ")) * 86400.0 "
            "FROM memories WHERE id = " + std::to_string(id)));
    }
};

TEST_F(MemoryStore, AnEmptyStoreHasNothingAndDecaySucceeds) {
    EXPECT_THAT(search(""), IsEmpty());
    EXPECT_THAT(search("anything"), IsEmpty());
    const auto rows = db.get_all_memories_raw();
    ASSERT_TRUE(rows) << rows.error();
    EXPECT_THAT(*rows, IsEmpty());
    const auto summary = db.get_all_memories_summary_raw();
    ASSERT_TRUE(summary) << summary.error();
    EXPECT_THAT(*summary, IsEmpty());
    const auto count = db.get_memories_count();
    ASSERT_TRUE(count) << count.error();
    EXPECT_EQ(*count, 0);
    EXPECT_TRUE(db.decay_memories());
}

TEST_F(MemoryStore, SearchRanksByScoreWithTiesInAscendingId) {
    remember("first of equals", {}, 0.5);
    remember("second of equals", {}, 0.5);
    remember("fresh 0.9", {}, 0.9);
    const auto recalled = remember("recalled 0.9", {}, 0.9);
    raw.exec("UPDATE memories SET decay_score = 0.2, recall_frequency = 3 WHERE id = " +
             std::to_string(recalled));
    EXPECT_THAT(search(""),
                ElementsAre("recalled 0.9", "fresh 0.9", "first of equals", "second of equals"));
}

TEST_F(MemoryStore, ATagMatchFindsTheMemoryOnce) {
    remember("User likes dark mode", {"preference", "preferences"});
    remember("The sky is blue", {"fact"});
    EXPECT_THAT(search("pref"), ElementsAre("User likes dark mode"));
}

TEST_F(MemoryStore, EveryHitCountsAsARecall) {
    const auto a = remember("alpha");
    const auto b = remember("beta");
    ASSERT_TRUE(db.update_last_recalled_at_for_test(a, 48.0));
    ASSERT_TRUE(db.update_last_recalled_at_for_test(b, 48.0));
    ASSERT_GT(seconds_from(a, "'now'"), 47 * 3600.0);

    EXPECT_THAT(search(""), ElementsAre("alpha", "beta"));
    for (const auto id : {a, b}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(column(id, "recall_frequency"), "1");
        EXPECT_LE(seconds_from(id, "'now'"), 2.0);
    }
}

TEST_F(MemoryStore, UnreadableColumnsFollowTheReadingRules) {
    remember("rated 0.6", {}, 0.6);
    remember("rated 0.4", {}, 0.4);
    raw.exec(
        "INSERT INTO memories (content, importance_score, decay_score, recall_frequency) "
        "VALUES ('all NULL', NULL, NULL, NULL), ('text values', 'high', 'low', 'many')");

    // Both unreadable rows score as 0.5 x 1 x 1, between the other two, in id order.
    EXPECT_THAT(search(""), ElementsAre("rated 0.6", "all NULL", "text values", "rated 0.4"));

    const auto rows = db.get_all_memories_raw();
    ASSERT_TRUE(rows) << rows.error();
    ASSERT_EQ(rows->size(), 4u);
    EXPECT_EQ((*rows)[2].content, "all NULL");
    EXPECT_DOUBLE_EQ((*rows)[2].importance, 0.5);
    EXPECT_DOUBLE_EQ((*rows)[3].importance, 0.5);
    EXPECT_DOUBLE_EQ((*rows)[0].importance, 0.6);

    // The search above bumped the NULL recall counts only to NULL + 1 = NULL.
    raw.exec("UPDATE memories SET recall_frequency = NULL, decay_score = NULL WHERE id = 3");
    const auto summary = db.get_all_memories_summary_raw();
    ASSERT_TRUE(summary) << summary.error();
    ASSERT_EQ(summary->size(), 4u);
    EXPECT_EQ((*summary)[2].content, "all NULL");
    EXPECT_DOUBLE_EQ((*summary)[2].importance, 0.5);
    EXPECT_DOUBLE_EQ((*summary)[2].decay, 0.0);
    EXPECT_EQ((*summary)[2].recall_frequency, 0);
    EXPECT_DOUBLE_EQ((*summary)[3].decay, 0.0);
    EXPECT_EQ((*summary)[0].recall_frequency, 1);
}

TEST_F(MemoryStore, ContentThatIsNotTextFailsTheReads) {
    raw.exec("INSERT INTO memories (id, content) VALUES (1, X'6869')");
    // LIKE never matches a blob, so the search reaches the row through its tag.
    raw.exec("INSERT INTO memory_tags (memory_id, tag) VALUES (1, 'odd')");
    EXPECT_THAT(db.search_memories("odd").error(), HasSubstr("expected text, found blob"));
    // Ranked for the first few only, the contents are read after the ranking: the row still fails.
    EXPECT_THAT(db.search_memories("odd", 1).error(), HasSubstr("expected text, found blob"));
    EXPECT_THAT(db.list_ranked_memories(1).error(), HasSubstr("expected text, found blob"));
    EXPECT_THAT(db.get_all_memories_raw().error(), HasSubstr("expected text, found blob"));
    EXPECT_THAT(db.get_all_memories_summary_raw().error(), HasSubstr("expected text, found blob"));
}

TEST_F(MemoryStore, QueryTextMatchesLiterally) {
    remember("50% off");
    remember("500 off");
    remember("abc");
    remember("é");
    struct Case {
        const char* query;
        std::vector<std::string> hits;
    };
    const Case cases[] = {
        {"50%", {"50% off"}},
        {"a_c", {}},
        {"ABC", {"abc"}},
        {"É", {}},
        {"\\", {}},
        {"off", {"50% off", "500 off"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_THAT(search(c.query), UnorderedElementsAreArray(c.hits));
    }
}

TEST_F(MemoryStore, ANaNScoreKeepsItsRowPosition) {
    remember("low", {}, 0.2);
    raw.exec(
        "INSERT INTO memories (content, importance_score, decay_score) "
        "VALUES ('not a number', 9e999, 1.0)");
    remember("high", {}, 0.9);
    EXPECT_THAT(search(""), ElementsAre("high", "not a number", "low"));
}

TEST_F(MemoryStore, AFailingRecallWriteIsSkipped) {
    const auto a = remember("one");
    const auto b = remember("two");
    const auto c = remember("three");
    raw.exec("CREATE TRIGGER no_recall BEFORE UPDATE OF recall_frequency ON memories "
             "WHEN OLD.id = " + std::to_string(b) +
             " BEGIN SELECT RAISE(ABORT, 'recall refused'); END");
    EXPECT_THAT(search(""), ElementsAre("one", "two", "three"));
    EXPECT_EQ(column(a, "recall_frequency"), "1");
    EXPECT_EQ(column(b, "recall_frequency"), "0");
    EXPECT_EQ(column(c, "recall_frequency"), "1");
}

TEST_F(MemoryStore, RepeatedTagsAreStoredOnce) {
    const auto id = remember("User is a teacher", {"fact", "fact"});
    EXPECT_THAT(tags_of(id), ElementsAre("fact"));
}

TEST_F(MemoryStore, ImportanceIsClampedWhereItIsStored) {
    struct Case {
        const char* name;
        double given;
        double stored;
    };
    const Case cases[] = {
        {"above one", 5.0, 1.0},
        {"below zero", -1.0, 0.0},
        {"NaN", kNaN, 0.5},
        {"in range", 0.7, 0.7},
        {"infinite", kInf, 1.0},
        {"minus infinite", -kInf, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto id = remember(c.name, {}, c.given);
        EXPECT_DOUBLE_EQ(real_column(id, "importance_score"), c.stored);
    }
    const auto plain = db.store_memory("plain", {"fact"});
    ASSERT_TRUE(plain) << plain.error();
    EXPECT_DOUBLE_EQ(real_column(*plain, "importance_score"), 0.5);
    EXPECT_THAT(tags_of(*plain), ElementsAre("fact"));
}

TEST_F(MemoryStore, StoringExtractsTheRelationship) {
    const auto id = remember("My sister likes green tea.", {"relationship"});
    EXPECT_EQ(column(id, "content"), "My sister likes green tea.");
    EXPECT_EQ(raw.rows("SELECT from_entity_id, relation, to_entity_id FROM relationships"),
              (test::Rows{{"my_sister", "likes", "green_tea"}}));
    EXPECT_EQ(raw.rows("SELECT from_id, relation, to_id FROM edges WHERE from_id = 'my_sister'"),
              (test::Rows{{"my_sister", "likes", "green_tea"}}));
}

TEST_F(MemoryStore, AFailingTagKeepsTheRowAndEarlierTagsAndSkipsExtraction) {
    const auto nodes = raw.count("nodes");
    const auto edges = raw.count("edges");
    raw.exec("CREATE TRIGGER no_bad BEFORE INSERT ON memory_tags WHEN NEW.tag = 'bad' "
             "BEGIN SELECT RAISE(ABORT, 'tag refused'); END");

    const auto id =
        db.store_memory_autonomous("My sister likes green tea.", {"a", "bad", "c"}, 0.5);
    ASSERT_FALSE(id);
    EXPECT_THAT(id.error(), HasSubstr("tag refused"));

    EXPECT_EQ(raw.rows("SELECT content FROM memories"),
              (test::Rows{{"My sister likes green tea."}}));
    EXPECT_EQ(raw.rows("SELECT tag FROM memory_tags"), (test::Rows{{"a"}}));
    EXPECT_EQ(raw.count("entities"), 0);
    EXPECT_EQ(raw.count("relationships"), 0);
    EXPECT_EQ(raw.count("nodes"), nodes);
    EXPECT_EQ(raw.count("edges"), edges);

    // The connection is usable afterwards: no transaction was left open.
    EXPECT_TRUE(db.store_memory("next", {}));
    EXPECT_EQ(raw.count("memories"), 2);
}

TEST_F(MemoryStore, ForgettingRemovesTheTagsAndUpdatingChangesContentOnly) {
    const auto kept = remember("User likes tea", {"preference"}, 0.8);
    const auto gone = remember("User likes coffee", {"preference", "fact"});
    raw.exec("UPDATE memories SET decay_score = 0.25, recall_frequency = 4 WHERE id = " +
             std::to_string(kept));

    ASSERT_TRUE(db.forget_memory(gone));
    EXPECT_FALSE(column(gone, "content"));
    EXPECT_THAT(tags_of(gone), IsEmpty());

    ASSERT_TRUE(db.update_memory(kept, "User loves tea"));
    const auto summary = db.get_all_memories_summary_raw();
    ASSERT_TRUE(summary) << summary.error();
    ASSERT_EQ(summary->size(), 1u);
    EXPECT_EQ((*summary)[0].content, "User loves tea");
    EXPECT_DOUBLE_EQ((*summary)[0].importance, 0.8);
    EXPECT_DOUBLE_EQ((*summary)[0].decay, 0.25);
    EXPECT_EQ((*summary)[0].recall_frequency, 4);
    EXPECT_THAT(tags_of(kept), ElementsAre("preference"));

    // Missing ids succeed without effect.
    EXPECT_TRUE(db.forget_memory(gone + 100));
    EXPECT_TRUE(db.update_memory(gone + 100, "nobody"));
    const auto count = db.get_memories_count();
    ASSERT_TRUE(count) << count.error();
    EXPECT_EQ(*count, 1);
    EXPECT_EQ(column(kept, "content"), "User loves tea");
}

TEST_F(MemoryStore, TheSweepWritesDecayAndDeletesFadedMemories) {
    struct Case {
        const char* name;
        double importance;
        std::optional<double> hours_back;  // none: last_recalled_at set to NULL
        std::optional<double> decay;       // none: deleted
        double tolerance;
    };
    const Case cases[] = {
        {"0.5 after a day", 0.5, 24.0, 0.0582, 5e-4},
        {"0.5 after two days", 0.5, 48.0, 0.113, 1e-3},
        {"0.5 after 700 hours", 0.5, 700.0, std::nullopt, 0},
        {"0.9 after 700 hours", 0.9, 700.0, 0.295, 1e-3},
        {"1.0 after 5000 hours", 1.0, 5000.0, 0.0, 0},
        {"no last recall", 0.5, std::nullopt, 0.0, 0},
    };
    std::vector<std::int64_t> ids;
    for (const auto& c : cases) {
        const auto id = remember(c.name, {"fact", "old"}, c.importance);
        if (c.hours_back) {
            EXPECT_TRUE(db.update_last_recalled_at_for_test(id, *c.hours_back));
        } else {
            raw.exec("UPDATE memories SET last_recalled_at = NULL WHERE id = " +
                     std::to_string(id));
        }
        ids.push_back(id);
    }

    ASSERT_TRUE(db.decay_memories());

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        if (!c.decay) {
            EXPECT_FALSE(column(ids[i], "content"));
            EXPECT_THAT(tags_of(ids[i]), IsEmpty());
            continue;
        }
        EXPECT_NEAR(real_column(ids[i], "decay_score"), *c.decay, c.tolerance);
        EXPECT_EQ(tags_of(ids[i]).size(), 2u);
    }
}

TEST_F(MemoryStore, AFailingDecayUpdateKeepsEarlierUpdatesAndDeletesNothing) {
    const auto first = remember("first");
    const auto second = remember("second");
    const auto third = remember("third");
    const auto faded = remember("faded");
    for (const auto id : {first, second, third}) {
        ASSERT_TRUE(db.update_last_recalled_at_for_test(id, 24.0));
    }
    ASSERT_TRUE(db.update_last_recalled_at_for_test(faded, 700.0));
    raw.exec("CREATE TRIGGER no_decay BEFORE UPDATE OF decay_score ON memories "
             "WHEN OLD.id = " + std::to_string(second) +
             " BEGIN SELECT RAISE(ABORT, 'decay refused'); END");

    const auto swept = db.decay_memories();
    ASSERT_FALSE(swept);
    EXPECT_THAT(swept.error(), HasSubstr("decay refused"));

    EXPECT_GT(real_column(first, "decay_score"), 0.05);
    EXPECT_EQ(real_column(second, "decay_score"), 0.0);
    EXPECT_EQ(real_column(third, "decay_score"), 0.0);
    EXPECT_EQ(column(faded, "content"), "faded");

    // The sweep left no transaction open.
    EXPECT_TRUE(db.store_memory("later", {}));
}

TEST_F(MemoryStore, MovingTheLastRecallBack) {
    const auto id = remember("clock");
    struct Case {
        double hours;
        const char* modifier;
    };
    for (const Case c : {Case{48.0, "-48 hours"}, Case{2.5, "-2.5 hours"}, Case{0.0, "-0 hours"}}) {
        SCOPED_TRACE(c.modifier);
        ASSERT_TRUE(db.update_last_recalled_at_for_test(id, c.hours));
        // Both times are whole seconds, compared through julianday (about 50 us of rounding):
        // a slow run may pass a second boundary or two between the write and the check.
        EXPECT_LE(seconds_from(id, std::string("datetime('now', '") + c.modifier + "')"), 2.5);
    }

    const auto before = column(id, "last_recalled_at");
    for (const double hours : {-1.0, kNaN, kInf, -kInf}) {
        SCOPED_TRACE(hours);
        const auto moved = db.update_last_recalled_at_for_test(id, hours);
        ASSERT_FALSE(moved);
        EXPECT_EQ(moved.error(), "hours must be a finite number not below 0");
    }
    EXPECT_EQ(column(id, "last_recalled_at"), before);
}

}  // namespace
}  // namespace vh::database
