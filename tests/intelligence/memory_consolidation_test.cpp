// The weekly summary and the consolidation of all memories through the language model.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json.hpp"
#include "intelligence/memory_engine.hpp"
#include "intelligence/memory_prompts.hpp"
#include "intelligence/memory_test_store.hpp"

namespace vh::intelligence::memory_engine {
namespace {

using test_support::MemoryTestStore;
using test_support::StoredMemory;

const StoredMemory kTea{"User likes tea", "0.6", {"drink"}};
const StoredMemory kGreenTea{"User likes green tea", "0.7", {"green"}};
const StoredMemory kDaily{"User drinks tea daily", "0.5", {"daily"}};

// Memories 1, 2 and 3 above, each with a tag, and a key.
struct ConsolidationStore : MemoryTestStore {
    ConsolidationStore() {
        add(kTea.content, kTea.tags, 0.6);
        add(kGreenTea.content, kGreenTea.tags, 0.7);
        add(kDaily.content, kDaily.tags, 0.5);
        set_setting("groq_api_key", "test-key");
    }

    std::int64_t orphan_tags() {
        return std::stoll(raw.scalar("SELECT COUNT(*) FROM memory_tags WHERE memory_id NOT IN "
                                     "(SELECT id FROM memories)")
                              .value_or("0"));
    }
};

constexpr const char* kBlackCoffeeMerge =
    R"([{"action":"MERGE","ids":[1,3],"new_content":"User prefers black coffee",)"
    R"("importance":0.6}])";

std::string merge_line(const std::string& ids, const std::string& content) {
    return "MemoryEngine: Consolidated memory IDs " + ids + " into '" + content + "'";
}

std::string ignored_line(const std::string& id) {
    return "MemoryEngine: Ignored memory ID " + id + " (not in the list sent to the model)";
}

TEST(MemoryConsolidation, ActionsOfTheAnswerAreApplied) {
    const std::vector<std::string> merged_tags = {"preference", "consolidated"};
    struct Case {
        test::FakeAnswer answer;
        std::vector<StoredMemory> remaining;
        std::vector<std::string> printed;
        std::string error;  // empty: success
    };
    const Case cases[] = {
        {test::FakeAnswer::reply(kBlackCoffeeMerge),
         {kGreenTea, {"User prefers black coffee", "0.6", merged_tags}},
         {merge_line("[1, 3]", "User prefers black coffee")},
         ""},
        {test::FakeAnswer::reply(R"([{"action":"MERGE","ids":[1.0,3],"new_content":"X"}])"),
         {kTea, kGreenTea, {"X", "0.5", merged_tags}},
         {merge_line("[3]", "X")},
         ""},
        {test::FakeAnswer::reply(
             R"([{"action":"MERGE","ids":[1,99],"new_content":"X","importance":7}])"),
         {kGreenTea, kDaily, {"X", "1.0", merged_tags}},
         {ignored_line("99"), merge_line("[1]", "X")},
         ""},
        {test::FakeAnswer::reply(R"([{"action":"MERGE","ids":[1,3]},
                                     {"action":"MERGE","ids":[],"new_content":"X"},
                                     {"action":"MERGE","ids":[99],"new_content":"X"},
                                     {"action":"merge","ids":[1,3],"new_content":"X"}])"),
         {kTea, kGreenTea, kDaily},
         {ignored_line("99")},
         ""},
        {test::FakeAnswer::reply(R"([{"action":"DELETE","ids":[2]}])"),
         {kTea, kDaily},
         {"MemoryEngine: Deleted redundant memory ID 2"},
         ""},
        {test::FakeAnswer::reply(R"([{"action":"DELETE","ids":"2"},
                                     {"action":"DELETE","ids":[18446744073709551615,"2",2.0]}])"),
         {kTea, kGreenTea, kDaily},
         {},
         ""},
        {test::FakeAnswer::reply("not json"),
         {kTea, kGreenTea, kDaily},
         {"MemoryEngine: Failed to parse consolidation actions: not json. Error: " +
          parse_json("not json").error()},
         ""},
        {test::FakeAnswer::reply(R"({"action":"DELETE","ids":[2]})"),
         {kTea, kGreenTea, kDaily},
         {"MemoryEngine: Failed to parse consolidation actions: {\"action\":\"DELETE\",\"ids\":"
          "[2]}. Error: expected a JSON array"},
         ""},
        {test::FakeAnswer::reply("```json\n[]\n```"), {kTea, kGreenTea, kDaily}, {}, ""},
        {test::FakeAnswer::error("boom"), {kTea, kGreenTea, kDaily}, {}, "boom"},
        {test::FakeAnswer::thrown("exploded"),
         {kTea, kGreenTea, kDaily},
         {},
         "task failed: exploded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.text);
        ConsolidationStore store;
        store.model().push(c.answer);
        const auto outcome = consolidate_memories(store.context);
        if (c.error.empty()) {
            EXPECT_TRUE(outcome) << outcome.error();
        } else {
            ASSERT_FALSE(outcome);
            EXPECT_EQ(outcome.error(), c.error);
        }
        EXPECT_EQ(store.memories(), c.remaining);
        EXPECT_EQ(store.orphan_tags(), 0);
        EXPECT_EQ(store.diag.out_lines(), c.printed);
    }
}

TEST(MemoryConsolidation, TheModelSeesEveryMemoryWithItsId) {
    ConsolidationStore store;
    store.model().push_reply("[]");
    ASSERT_TRUE(consolidate_memories(store.context));
    EXPECT_EQ(store.model().prompts(),
              std::vector<std::string>{consolidation_prompt(
                  "ID 1: \"User likes tea\" (importance: 0.6)\n"
                  "ID 2: \"User likes green tea\" (importance: 0.7)\n"
                  "ID 3: \"User drinks tea daily\" (importance: 0.5)\n")});
}

TEST(MemoryConsolidation, AMergedMemoryStartsFresh) {
    ConsolidationStore store;
    store.model().push_reply(kBlackCoffeeMerge);
    ASSERT_TRUE(consolidate_memories(store.context));
    EXPECT_EQ(store.column(4, "decay_score"), "0.0");
    EXPECT_EQ(store.column(4, "recall_frequency"), "0");
}

TEST(MemoryConsolidation, AMemoryGoneDuringTheQueryMakesItsDeletionANoOp) {
    ConsolidationStore store;
    store.model().set_hook([&store](std::string_view) {
        store.raw.exec("DELETE FROM memory_tags WHERE memory_id = 2");
        store.raw.exec("DELETE FROM memories WHERE id = 2");
    });
    store.model().push_reply(R"([{"action":"DELETE","ids":[2]}])");
    ASSERT_TRUE(consolidate_memories(store.context));
    EXPECT_EQ(store.memories(), (std::vector<StoredMemory>{kTea, kDaily}));
    EXPECT_EQ(store.diag.out_lines(),
              std::vector<std::string>{"MemoryEngine: Deleted redundant memory ID 2"});
}

TEST(MemoryConsolidation, ARefusedMergeStoreKeepsItsMemoriesAndStopsTheActions) {
    ConsolidationStore store;
    store.execute("CREATE TEMP TRIGGER refuse_x BEFORE INSERT ON memories WHEN NEW.content = 'X' "
                  "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    store.model().push_reply(R"([{"action":"DELETE","ids":[2]},
                                 {"action":"MERGE","ids":[1,3],"new_content":"X"},
                                 {"action":"DELETE","ids":[1]}])");
    const auto outcome = consolidate_memories(store.context);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), "refused");
    EXPECT_EQ(store.memories(), (std::vector<StoredMemory>{kTea, kDaily}));
    EXPECT_EQ(store.diag.out_lines(),
              std::vector<std::string>{"MemoryEngine: Deleted redundant memory ID 2"});
}

TEST(MemoryConsolidation, NothingHappensWithoutTwoMemoriesAndAKey) {
    {
        MemoryTestStore store;
        store.add("User likes tea", {"drink"}, 0.6);
        store.set_setting("groq_api_key", "test-key");
        EXPECT_TRUE(consolidate_memories(store.context));
        EXPECT_TRUE(store.model().prompts().empty());
    }
    {
        ConsolidationStore store;
        store.raw.exec("DELETE FROM settings WHERE key = 'groq_api_key'");
        EXPECT_TRUE(consolidate_memories(store.context));
        EXPECT_TRUE(store.model().prompts().empty());
        EXPECT_EQ(store.memories(), (std::vector<StoredMemory>{kTea, kGreenTea, kDaily}));
    }
}

TEST(MemoryConsolidation, APoisonedLockFailsWithoutApplyingAnything) {
    for (const bool during_query : {false, true}) {
        ConsolidationStore store;
        if (during_query) {
            store.model().set_hook([&store](std::string_view) { store.db->poison_for_test(); });
        } else {
            store.db->poison_for_test();
        }
        store.model().push_reply(R"([{"action":"DELETE","ids":[2]}])");
        const auto outcome = consolidate_memories(store.context);
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.error(), "Failed to lock database");
        EXPECT_EQ(store.memories(), (std::vector<StoredMemory>{kTea, kGreenTea, kDaily}));
        EXPECT_EQ(store.model().prompts().size(), during_query ? 1u : 0u);
    }
}

TEST(MemorySummary, TheSummaryFollowsTheStoreAndTheKey) {
    struct Case {
        bool with_memories;
        bool with_key;
        test::FakeAnswer answer;
        std::string expected;  // the summary, or the error when `fails`
        bool fails;
        bool asks_model;
    };
    const Case cases[] = {
        {false, false, {}, "No memories recorded yet.", false, false},
        {false, true, {}, "No memories recorded yet.", false, false},
        {true, false, {}, "Groq is not configured", true, false},
        {true, true, test::FakeAnswer::reply("  ```# Weekly```  "), "  ```# Weekly```  ", false,
         true},
        {true, true, test::FakeAnswer::error("boom"), "boom", true, true},
        {true, true, test::FakeAnswer::thrown("exploded"), "task failed: exploded", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        MemoryTestStore store;
        if (c.with_memories) {
            store.add("User likes tea", {}, 1.0);
            store.add("User drinks tea", {}, 0.9);
            store.raw.exec("UPDATE memories SET decay_score = 0.123, recall_frequency = 2 "
                           "WHERE id = 1");
            store.raw.exec("UPDATE memories SET decay_score = 0.005 WHERE id = 2");
        }
        if (c.with_key) store.set_setting("groq_api_key", "test-key");
        store.model().push(c.answer);
        const auto outcome = generate_weekly_summary(store.context);
        if (c.fails) {
            ASSERT_FALSE(outcome);
            EXPECT_EQ(outcome.error(), c.expected);
        } else {
            ASSERT_TRUE(outcome) << outcome.error();
            EXPECT_EQ(*outcome, c.expected);
        }
        if (c.asks_model) {
            EXPECT_EQ(store.model().prompts(),
                      std::vector<std::string>{summary_prompt(
                          "- User likes tea (importance: 1, decay: 0.12, recalled: 2 times)\n"
                          "- User drinks tea (importance: 0.9, decay: 0.01, recalled: 0 "
                          "times)\n")});
        } else {
            EXPECT_TRUE(store.model().prompts().empty());
        }
    }
}

TEST(MemorySummary, APoisonedLockFails) {
    MemoryTestStore store;
    store.db->poison_for_test();
    const auto outcome = generate_weekly_summary(store.context);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), "Failed to lock database");
}

}  // namespace
}  // namespace vh::intelligence::memory_engine
