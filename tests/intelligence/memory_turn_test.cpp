// The per-turn memory engine: model answers, the local fallback, duplicates, locks and failures.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "intelligence/memory_engine.hpp"
#include "intelligence/memory_prompts.hpp"
#include "intelligence/memory_test_store.hpp"
#include "support/scoped_env.hpp"

namespace vh::intelligence::memory_engine {
namespace {

using test_support::MemoryTestStore;
using test_support::StoredMemory;

constexpr const char* kUser = "My name is tessaly.";
constexpr const char* kReply = "Nice to meet you.";

// A store holding two memories about tea, with a key set.
struct TurnStore : MemoryTestStore {
    TurnStore() {
        add("User prefers tea", {"preference"}, 0.6);
        add("User prefers tea with milk", {"preference"}, 0.6);
        set_setting("groq_api_key", "test-key");
    }
};

std::string stored_line(const std::string& content, const std::string& importance) {
    return "MemoryEngine: Automatically stored memory: '" + content +
           "' (importance: " + importance + ")";
}

std::string parse_failure_line(const std::string& cleaned) {
    return "MemoryEngine: Failed to parse Groq response: " + cleaned +
           ". Error: " + parse_reply_array(cleaned).error() + ". Falling back to local extractor.";
}

TEST(MemoryTurn, ModelAnswersAreStoredItemByItem) {
    const StoredMemory tessaly{"User name is Tessaly", "0.9", {"fact"}};
    struct Case {
        test::FakeAnswer answer;
        std::vector<StoredMemory> stored;
        std::vector<std::string> printed;
        std::string error;  // empty: success
    };
    const Case cases[] = {
        {test::FakeAnswer::reply("```json\n[{\"content\":\"User likes jazz\",\"tags\":"
                                 "[\"preference\"],\"importance\":0.6}]\n```"),
         {{"User likes jazz", "0.6", {"preference"}}},
         {stored_line("User likes jazz", "0.6")},
         ""},
        {test::FakeAnswer::reply("[]"), {}, {}, ""},
        {test::FakeAnswer::reply("```json```json [] ```"), {}, {}, ""},
        {test::FakeAnswer::reply("  "), {}, {}, ""},
        {test::FakeAnswer::reply("{\"content\":\"x\"}"),
         {tessaly},
         {parse_failure_line("{\"content\":\"x\"}"), stored_line("User name is Tessaly", "0.9")},
         ""},
        {test::FakeAnswer::reply("[{\"content\":\"A\"}] tail"),
         {tessaly},
         {parse_failure_line("[{\"content\":\"A\"}] tail"),
          stored_line("User name is Tessaly", "0.9")},
         ""},
        {test::FakeAnswer::reply(
             R"([1,"x",{"tags":["fact"]},{"content":5},{"content":"  "},{"content":""}])"),
         {},
         {},
         ""},
        {test::FakeAnswer::reply(R"([{"content":"A","importance":"high"}])"),
         {{"A", "0.5", {}}},
         {stored_line("A", "0.5")},
         ""},
        {test::FakeAnswer::reply(
             R"([{"content":"B","importance":5},{"content":"C","importance":-2}])"),
         {{"B", "1.0", {}}, {"C", "0.0", {}}},
         {stored_line("B", "1"), stored_line("C", "0")},
         ""},
        {test::FakeAnswer::reply(R"([{"content":"D","tags":[3,"fact",null]}])"),
         {{"D", "0.5", {"fact"}}},
         {stored_line("D", "0.5")},
         ""},
        {test::FakeAnswer::reply(R"([{"content":"User prefers tea"}])"), {}, {}, ""},
        {test::FakeAnswer::error("boom"),
         {tessaly},
         {"MemoryEngine: Groq query failed: \"boom\". Falling back to local extractor.",
          stored_line("User name is Tessaly", "0.9")},
         ""},
        {test::FakeAnswer::thrown("exploded"), {}, {}, "task failed: exploded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.text);
        TurnStore store;
        store.model().push(c.answer);
        const auto outcome = process_turn(store.context, kUser, kReply);
        if (c.error.empty()) {
            EXPECT_TRUE(outcome) << outcome.error();
        } else {
            ASSERT_FALSE(outcome);
            EXPECT_EQ(outcome.error(), c.error);
        }
        EXPECT_EQ(store.memories(2), c.stored);
        EXPECT_EQ(store.diag.out_lines(), c.printed);
        EXPECT_TRUE(store.diag.err_lines().empty());
    }
}

TEST(MemoryTurn, TheDuplicateCheckIsASearchThatCountsAsRecall) {
    TurnStore store;
    store.model().push_reply(R"([{"content":"User prefers tea"},{"content":"User prefers tea"}])");
    ASSERT_TRUE(process_turn(store.context, kUser, kReply));
    EXPECT_EQ(store.raw.count("memories"), 2);
    // Both items searched "User prefers tea", which both memories contain.
    EXPECT_EQ(store.column(1, "recall_frequency"), "2");
    EXPECT_EQ(store.column(2, "recall_frequency"), "2");
}

TEST(MemoryTurn, TheModelGetsTheExtractionPromptAndTheConfiguredModel) {
    struct Case {
        const char* model_setting;  // null: no row
        std::string expected_model;
    };
    const Case cases[] = {{"other-model", "other-model"},
                          {nullptr, "llama-3.1-8b-instant"},
                          {"  ", "llama-3.1-8b-instant"}};
    for (const Case& c : cases) {
        TurnStore store;
        if (c.model_setting != nullptr) {
            store.set_setting("groq_model", c.model_setting);
        } else {
            store.raw.exec("DELETE FROM settings WHERE key = 'groq_model'");
        }
        store.model().push_reply("[]");
        ASSERT_TRUE(process_turn(store.context, "He said \"hi\"\nok", "Sure"));
        EXPECT_EQ(store.model().prompts(),
                  std::vector<std::string>{extraction_prompt("He said \"hi\"\nok", "Sure")});
        ASSERT_EQ(store.models->settings().size(), 1u);
        EXPECT_EQ(store.models->settings()[0].model, c.expected_model);
        EXPECT_EQ(store.models->settings()[0].api_key, "test-key");
    }
}

TEST(MemoryTurn, WithoutAKeyTheLocalExtractorStoresEveryTurn) {
    const test::ScopedEnv env_key("GROQ_API_KEY", "from-the-environment");
    for (const bool remove_row : {true, false}) {
        MemoryTestStore store;
        if (remove_row) {
            store.raw.exec("DELETE FROM settings WHERE key = 'groq_api_key'");
        } else {
            store.raw.exec("INSERT OR REPLACE INTO settings (key, value) "
                           "VALUES ('groq_api_key', '')");
        }
        ASSERT_TRUE(process_turn(store.context, kUser, kReply));
        ASSERT_TRUE(process_turn(store.context, kUser, kReply));
        // No duplicate check on this path: the same memory twice.
        const StoredMemory tessaly{"User name is Tessaly", "0.9", {"fact"}};
        EXPECT_EQ(store.memories(), (std::vector<StoredMemory>{tessaly, tessaly}));
        const std::string line = "MemoryEngine (Local Fallback): Stored memory: 'User name is "
                                 "Tessaly'";
        EXPECT_EQ(store.diag.out_lines(), (std::vector<std::string>{line, line}));
        EXPECT_TRUE(store.model().prompts().empty());
        EXPECT_TRUE(store.models->settings().empty());

        // Nothing to extract: success, nothing stored.
        EXPECT_TRUE(process_turn(store.context, "call the bank", kReply));
        EXPECT_EQ(store.raw.count("memories"), 2);
    }
}

TEST(MemoryTurn, AFactTheTurnStoredItselfIsNotStoredAgain) {
    const std::vector<std::string> turn = {"Ana likes tea"};
    {
        // The model path: the same fact however written is skipped; a new one is stored.
        TurnStore store;
        store.model().push_reply(
            R"([{"content":"ana  likes TEA."},{"content":"Ana likes green tea"}])");
        ASSERT_TRUE(process_turn(store.context, "Remember: Ana likes tea", kReply, turn));
        EXPECT_EQ(store.memories(2),
                  (std::vector<StoredMemory>{{"Ana likes green tea", "0.5", {}}}));
    }
    {
        // The local path: "Remember: Ana likes tea" extracts the fact the command stored.
        MemoryTestStore store;
        ASSERT_TRUE(process_turn(store.context, "Remember: Ana likes tea", kReply, turn));
        EXPECT_EQ(store.raw.count("memories"), 0);
        // Another turn's fact is not this turn's: the local path stores it as before.
        ASSERT_TRUE(process_turn(store.context, "Remember: Ana likes tea", kReply));
        EXPECT_EQ(store.raw.count("memories"), 1);
    }
}

TEST(MemoryTurn, APoisonedLockEndsTheTurn) {
    {
        TurnStore store;
        store.db->poison_for_test();
        const auto outcome = process_turn(store.context, kUser, kReply);
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.error(), "Failed to lock database");
        EXPECT_TRUE(store.model().prompts().empty());
    }
    {
        // Poisoned while the model is asked: the items are dropped.
        TurnStore store;
        store.model().set_hook([&store](std::string_view) { store.db->poison_for_test(); });
        store.model().push_reply(R"([{"content":"User likes jazz"}])");
        const auto outcome = process_turn(store.context, kUser, kReply);
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.error(), "Failed to lock database");
        EXPECT_EQ(store.raw.count("memories"), 2);
        EXPECT_TRUE(store.diag.out_lines().empty());
    }
}

TEST(MemoryTurn, NoLockIsHeldWhileTheModelIsAsked) {
    TurnStore store;
    bool lock_was_free = false;
    store.model().set_hook([&](std::string_view) {
        auto guard = store.db->lock();  // would deadlock if the turn held it
        lock_was_free = guard.has_value();
    });
    store.model().push_reply("[]");
    ASSERT_TRUE(process_turn(store.context, kUser, kReply));
    EXPECT_TRUE(lock_was_free);
}

TEST(MemoryTurn, AStoppedRunTimeFailsTheTurnInsteadOfWaiting) {
    TurnStore store;
    store.runtime.stop();
    const auto outcome = process_turn(store.context, kUser, kReply);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), "the run time has stopped");
    EXPECT_TRUE(store.model().prompts().empty());
    EXPECT_EQ(store.raw.count("memories"), 2);
}

TEST(MemoryTurn, AFailingStoreKeepsEarlierItemsAndStopsTheRest) {
    TurnStore store;
    store.execute(
        "CREATE TEMP TRIGGER refuse_second BEFORE INSERT ON memories WHEN NEW.content = 'second' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    store.model().push_reply(
        R"([{"content":"first"},{"content":"second"},{"content":"third"}])");
    const auto outcome = process_turn(store.context, kUser, kReply);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), "refused");
    EXPECT_EQ(store.memories(2), (std::vector<StoredMemory>{{"first", "0.5", {}}}));
    EXPECT_EQ(store.diag.out_lines(), std::vector<std::string>{stored_line("first", "0.5")});
}

}  // namespace
}  // namespace vh::intelligence::memory_engine
