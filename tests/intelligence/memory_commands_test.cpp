// The five memory commands through the IPC dispatcher.

#include "intelligence/memory_commands.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/guarded.hpp"
#include "database/store_fixture.hpp"
#include "ipc/command_registry.hpp"
#include "intelligence/memory_engine.hpp"
#include "ipc/ipc_test_app.hpp"
#include "setup_hook.hpp"
#include "support/diag_capture.hpp"
#include "voice/wake_word_service.hpp"

namespace vh::intelligence::memory_engine {
namespace {

class MemoryCommands : public ::testing::Test {
protected:
    MemoryCommands() { app.state->db = db; }

    Result<OrderedJson> call(const std::string& name) {
        auto outcome = app.call(registry, name, Json::object());
        if (!outcome.handled) return err("not handled");
        if (!outcome.answer) return err("no answer");
        return *outcome.answer;
    }

    std::int64_t add(const std::string& content, double importance) {
        auto guard = db->lock();
        auto id = (*guard)->store_memory_autonomous(content, {"tag"}, importance);
        if (!id) throw std::runtime_error(id.error());
        return *id;
    }

    test::TestStore store;
    database::SharedDatabase db = std::make_shared<Guarded<database::Database>>(store.open());
    test::RawDb raw = store.raw();
    ipc::test::IpcTestApp app;
    ipc::CommandRegistry registry = ipc::make_command_registry();
};

TEST_F(MemoryCommands, TheGraphOfTheSeedStore) {
    const auto graph = call("get_memory_graph");
    ASSERT_TRUE(graph) << graph.error();
    const std::string expected =
        R"json({"nodes":[{"id":"user","label":"User (Vorn)","type":"person"},)json"
        R"({"id":"vorn_os","label":"VORN OS","type":"system"},)"
        R"({"id":"chrome","label":"Chrome","type":"app"},)"
        R"({"id":"vscode","label":"VS Code","type":"app"}],)"
        R"("edges":[{"from":"user","to":"vorn_os","relation":"Controls"},)"
        R"({"from":"vorn_os","to":"chrome","relation":"Launches"},)"
        R"({"from":"vorn_os","to":"vscode","relation":"Launches"}]})";
    EXPECT_EQ(dump_compact(*graph), expected);
}

TEST_F(MemoryCommands, AGraphReadErrorFailsTheCommand) {
    raw.exec("INSERT INTO nodes (id, label, node_type, metadata) VALUES ('odd', 'Odd', 'x', NULL)");
    const auto graph = call("get_memory_graph");
    ASSERT_FALSE(graph);
    EXPECT_FALSE(graph.error().empty());
}

TEST_F(MemoryCommands, RankedMemoriesComeBestFirstAndAreNotRecalls) {
    const auto empty = call("get_ranked_memories");
    ASSERT_TRUE(empty) << empty.error();
    EXPECT_EQ(*empty, OrderedJson::array());

    add("low", 0.2);
    add("high", 0.9);
    add("mid", 0.5);
    const auto ranked = call("get_ranked_memories");
    ASSERT_TRUE(ranked) << ranked.error();
    const std::string expected = R"(["high","mid","low"])";
    EXPECT_EQ(dump_compact(*ranked), expected);
    // Listing for display leaves the recall counts and the decay clocks alone.
    raw.exec("UPDATE memories SET last_recalled_at = '2020-01-01 00:00:00'");
    ASSERT_TRUE(call("get_ranked_memories"));
    EXPECT_EQ(raw.rows("SELECT recall_frequency, last_recalled_at FROM memories ORDER BY id"),
              (test::Rows{{"0", "2020-01-01 00:00:00"},
                          {"0", "2020-01-01 00:00:00"},
                          {"0", "2020-01-01 00:00:00"}}));
}

TEST_F(MemoryCommands, ForgettingDeletesFadedMemoriesWithTheirTags) {
    const auto faded = add("faded", 0.5);
    const auto recent = add("recent", 0.5);
    {
        auto guard = db->lock();
        ASSERT_TRUE((*guard)->update_last_recalled_at_for_test(faded, 700));
        ASSERT_TRUE((*guard)->update_last_recalled_at_for_test(recent, 24));
    }
    const auto done = call("run_memory_forgetting");
    ASSERT_TRUE(done) << done.error();
    EXPECT_TRUE(done->is_null());
    EXPECT_EQ(raw.rows("SELECT content FROM memories"), (test::Rows{{"recent"}}));
    EXPECT_EQ(raw.rows("SELECT memory_id FROM memory_tags"),
              (test::Rows{{std::to_string(recent)}}));
    const double decay = std::stod(raw.scalar("SELECT decay_score FROM memories").value());
    EXPECT_NEAR(decay, 0.0582, 0.0001);
}

TEST_F(MemoryCommands, TheSummaryOfAnEmptyStoreNeedsNoModel) {
    const auto summary = call("capture_memory_summary");
    ASSERT_TRUE(summary) << summary.error();
    EXPECT_EQ(*summary, "No memories recorded yet.");
    // Fewer than two memories: nothing to consolidate, nothing asked.
    const auto consolidated = call("consolidate_all_memories");
    ASSERT_TRUE(consolidated) << consolidated.error();
    EXPECT_TRUE(consolidated->is_null());
}

TEST_F(MemoryCommands, APoisonedLockFailsEachCommand) {
    db->poison_for_test();
    struct Case {
        std::string command;
        std::string error;
    };
    const Case cases[] = {
        {"get_memory_graph", "poisoned lock: another task failed inside"},
        {"get_ranked_memories", "poisoned lock: another task failed inside"},
        {"run_memory_forgetting", "poisoned lock: another task failed inside"},
        {"capture_memory_summary", "Failed to lock database"},
        {"consolidate_all_memories", "Failed to lock database"},
    };
    for (const Case& c : cases) {
        const auto outcome = call(c.command);
        ASSERT_FALSE(outcome) << c.command;
        EXPECT_EQ(outcome.error(), c.error) << c.command;
    }
}

TEST_F(MemoryCommands, ATurnReachesTheApplicationsStore) {
    raw.exec("DELETE FROM settings WHERE key = 'groq_api_key'");
    test::DiagCapture diag;
    consolidate_turn(app.handle(), "My name is tessaly.", "Hello Tessaly.");
    EXPECT_EQ(raw.rows("SELECT content FROM memories"), (test::Rows{{"User name is Tessaly"}}));
    EXPECT_EQ(diag.out_lines(), std::vector<std::string>{
                                    "MemoryEngine (Local Fallback): Stored memory: 'User name is "
                                    "Tessaly'"});
}

TEST_F(MemoryCommands, TheSetupHookStartsTheHourlySweep) {
    const auto faded = add("faded", 0.5);
    {
        auto guard = db->lock();
        ASSERT_TRUE((*guard)->update_last_recalled_at_for_test(faded, 700));
    }
    test::DiagCapture diag;
    ASSERT_TRUE(startup::setup_hook(app.handle()));
    app.fakes.clock->advance(std::chrono::seconds(3599));
    EXPECT_EQ(raw.count("memories"), 1);
    app.fakes.clock->advance(std::chrono::seconds(1));
    EXPECT_EQ(raw.count("memories"), 0);
    const auto lines = diag.out_lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(kPeriodicSweepLine)), 1);
    // The hook's listener finds no microphone and ends; none outlives the test.
    EXPECT_TRUE(voice::WakeWordService::wait_for_listeners_to_end(std::chrono::seconds(10)));
}

}  // namespace
}  // namespace vh::intelligence::memory_engine
