#include "action_bus/memory_access_handler.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "database/store_fixture.hpp"
#include "intelligence/execution_history.hpp"
#include "support/diag_capture.hpp"
#include "support/recording_app.hpp"
#include "support/temp_dir.hpp"

namespace vh::action_bus {
namespace {

using Args = std::map<std::string, std::string>;

const ActionResponse kLockFailed = ActionResponse::failed("Failed to lock database");

class MemoryHandlerTest : public ::testing::Test {
protected:
    MemoryAccessHandler make_handler(std::string default_folder) {
        return MemoryAccessHandler(db, conversation, make_category_services(app.fakes.platform()),
                                   std::move(default_folder));
    }

    static ActionRequest request(std::string action_id, Args args = {},
                                 std::string category = "memory") {
        return {ActionType::MemoryAccess, std::move(category), std::move(action_id),
                std::move(args), {}, {}};
    }

    ActionResponse run(const ActionRequest& r) { return run_on(handler, r); }

    ActionResponse run_on(MemoryAccessHandler& h, const ActionRequest& r) {
        const auto result = h.execute(r, app.handle());
        EXPECT_TRUE(result.is_ready());
        return result.wait();
    }

    // The two memories of every case, stored through the handler.
    void store_two_memories() {
        ASSERT_EQ(run(request("store_memory",
                              {{"content", "Ana likes tea."}, {"tags", " work , home,,x"}})),
                  ActionResponse::succeeded("Memory stored successfully with ID: 1"));
        ASSERT_EQ(run(request("store_memory", {{"content", "remember the tea order"}})),
                  ActionResponse::succeeded("Memory stored successfully with ID: 2"));
    }

    std::vector<std::string> recall_counts() {
        std::vector<std::string> counts;
        for (const auto& row : raw.rows("SELECT recall_frequency FROM memories ORDER BY id")) {
            counts.push_back(row[0].value_or("NULL"));
        }
        return counts;
    }

    test::TestStore store;
    database::SharedDatabase db = std::make_shared<Guarded<database::Database>>(store.open());
    test::RawDb raw = store.raw();
    SharedConversation conversation =
        std::make_shared<Guarded<conversation_context::ConversationContext>>();
    test::RecordingApp app;
    test::DiagCapture capture;
    test::TempDir project{"vh-project-"};
    MemoryAccessHandler handler = make_handler(project.path().string());
};

TEST_F(MemoryHandlerTest, StoreMemoryKeepsEveryTagInOrder) {
    store_two_memories();
    EXPECT_EQ(raw.rows("SELECT tag FROM memory_tags WHERE memory_id = 1 ORDER BY rowid"),
              (test::Rows{{"work"}, {"home"}, {""}, {"x"}}));
    EXPECT_EQ(raw.count("memory_tags"), 4);
    EXPECT_EQ(raw.rows("SELECT importance_score, recall_frequency FROM memories ORDER BY id"),
              (test::Rows{{"0.5", "0"}, {"0.5", "0"}}));
    EXPECT_EQ(run(request("query_relationships", {{"entity_name", "Ana"}})),
              ActionResponse::succeeded(R"([["Ana","likes","tea"]])"));
}

TEST_F(MemoryHandlerTest, ReadSettingAnswersTheValueButNeverTheKey) {
    {
        auto locked = db->lock();
        ASSERT_TRUE(locked);
        ASSERT_TRUE((*locked)->set_setting("k", "   "));
    }
    struct Case {
        Args args;
        ActionResponse response;
    };
    const Case before_key[] = {
        {{{"key", "tts_speed"}}, ActionResponse::succeeded("1.0")},
        {{{"key", "k"}}, ActionResponse::failed("Setting 'k' not found")},
        {{}, ActionResponse::failed("Setting '' not found")},
        {{{"key", "groq_api_key"}}, ActionResponse::failed("Setting 'groq_api_key' not found")},
    };
    for (const Case& c : before_key) EXPECT_EQ(run(request("read_setting", c.args)), c.response);
    {
        auto locked = db->lock();
        ASSERT_TRUE(locked);
        ASSERT_TRUE((*locked)->set_setting("groq_api_key", "sk-secret"));
    }
    EXPECT_EQ(run(request("read_setting", {{"key", "groq_api_key"}})),
              ActionResponse::succeeded("\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022"));
}

TEST_F(MemoryHandlerTest, SearchesAndRelationshipsAnswerCompactJson) {
    store_two_memories();
    struct Case {
        ActionRequest request;
        std::string output;
    };
    const Case cases[] = {
        {request("search_memories", {{"query", "tea"}}),
         R"(["Ana likes tea.","remember the tea order"])"},
        {request("search_memories", {{"query", "zzz"}}), "[]"},
        {request("query_relationships", {{"entity_name", "Ana"}}), R"([["Ana","likes","tea"]])"},
        {request("query_relationships", {{"name", "zzz"}}), "[]"},
        {request("query_relationships", {{"entity_name", ""}, {"name", "zzz"}}),
         R"([["Ana","likes","tea"]])"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.request), ActionResponse::succeeded(c.output)) << c.request.action_id;
    }
}

TEST_F(MemoryHandlerTest, QueryMemorySaysEachSentenceOnceAndCountsTheRecalls) {
    store_two_memories();
    const std::string everything = "Ana likes tea. remember the tea order";
    struct Case {
        Args args;
        std::string output;
        std::vector<std::string> recalls;
    };
    const Case cases[] = {
        {{{"query", "tea"}}, everything, {"1", "1"}},
        {{{"query", "zzz"}}, "I don't remember anything about 'zzz'.", {"1", "1"}},
        {{}, everything, {"2", "2"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(request("query_memory", c.args)), ActionResponse::succeeded(c.output));
        EXPECT_EQ(recall_counts(), c.recalls);
    }
}

TEST_F(MemoryHandlerTest, NothingToRememberStoresNothing) {
    for (const char* content : {"", "   ", "\t"}) {
        EXPECT_EQ(run(request("store_memory", {{"content", content}})),
                  ActionResponse::failed("What should I remember?"));
    }
    EXPECT_EQ(run(request("store_memory")), ActionResponse::failed("What should I remember?"));
    EXPECT_EQ(raw.count("memories"), 0);
}

TEST_F(MemoryHandlerTest, ARecallNeverSaysOneSentenceTwice) {
    // The relationship sentences "Ana likes tea." and "Ana likes green tea.", three spellings of
    // the first memory and the second: each sentence is said once, in its first form.
    for (const char* content : {"Ana likes tea", "ana  likes TEA!", "Ana likes tea.",
                                "Ana likes green tea"}) {
        ASSERT_TRUE(run(request("store_memory", {{"content", content}})).success);
    }
    EXPECT_EQ(run(request("query_memory", {{"query", "tea"}})),
              ActionResponse::succeeded("Ana likes tea. Ana likes green tea."));
}

TEST_F(MemoryHandlerTest, UpdateAndForgetParseTheIdBeforeTheStore) {
    store_two_memories();
    EXPECT_EQ(run(request("update_memory", {{"id", "1"}, {"content", "x"}})),
              ActionResponse::succeeded("Memory updated successfully"));
    EXPECT_EQ(raw.scalar("SELECT content FROM memories WHERE id = 1"), "x");
    EXPECT_EQ(run(request("forget_memory", {{"id", "99"}})),
              ActionResponse::succeeded("Memory deleted successfully"));
    EXPECT_EQ(run(request("forget_memory", {{"id", "+2"}})),
              ActionResponse::succeeded("Memory deleted successfully"));
    EXPECT_EQ(raw.count("memories"), 1);

    db->poison_for_test();  // "Invalid memory ID" comes first
    for (const char* verb : {"update_memory", "forget_memory"}) {
        for (const Args& args : {Args{{"id", " 1"}, {"content", "y"}}, Args{}}) {
            EXPECT_EQ(run(request(verb, args)), ActionResponse::failed("Invalid memory ID"));
        }
    }
    EXPECT_EQ(raw.scalar("SELECT content FROM memories WHERE id = 1"), "x");
}

TEST_F(MemoryHandlerTest, EntitiesAndRelationshipsGoThroughTheStoresUpserts) {
    store_two_memories();
    EXPECT_EQ(run(request("add_entity", {{"id", "e1"}})),
              ActionResponse::succeeded("Entity added successfully"));
    EXPECT_EQ(raw.rows("SELECT id, name, entity_type, description IS NULL, description "
                       "FROM entities WHERE id = 'e1'"),
              (test::Rows{{"e1", "", "", "0", ""}}));

    EXPECT_EQ(run(request("add_entity", {{"id", "ana"}, {"name", "Ana B"}})),
              ActionResponse::succeeded("Entity added successfully"));
    EXPECT_EQ(run(request("query_relationships", {{"name", "Ana B"}})),
              ActionResponse::succeeded(R"([["Ana B","likes","tea"]])"));

    EXPECT_EQ(run(request("add_relationship",
                          {{"from_entity_id", "ana"}, {"to_id", "tea"}, {"relation", "knows"}})),
              ActionResponse::succeeded("Relationship added successfully"));
    EXPECT_EQ(raw.count("relationships"), 2);
    const auto dangling = run(request(
        "add_relationship", {{"from_id", "ana"}, {"to_id", "nobody"}, {"relation", "knows"}}));
    EXPECT_FALSE(dangling.success);
    EXPECT_EQ(dangling.error.value_or("").rfind("Failed to add relationship: ", 0), 0U)
        << dangling.error.value_or("");
    EXPECT_EQ(raw.count("relationships"), 2);
}

TEST_F(MemoryHandlerTest, RecallBuildFixNeedsAQueryAndAnswersFromTheRecord) {
    {
        auto locked = db->lock();
        ASSERT_TRUE(locked);
        ASSERT_TRUE(intelligence::execution_history::log_command(
            **locked, "build", "cargo build", "", false, "linker error", 10.0, 0));
        ASSERT_TRUE(intelligence::execution_history::log_command(
            **locked, "build", "cargo build --release", "Finished", true, std::nullopt, 10.0, 0));
    }
    EXPECT_EQ(run(request("recall_build_fix", {{"prompt", "cargo build"}})),
              ActionResponse::succeeded(
                  "I found an execution sequence:\n- Encountered Failure: 'cargo build'\n"
                  "  Error details: linker error\n"
                  "- Subsequently Succeeded with command: 'cargo build --release'\n"
                  "  Output: Finished"));
    for (const Args& args : {Args{{"query", ""}, {"prompt", "x"}}, Args{}}) {
        EXPECT_EQ(run(request("recall_build_fix", args)),
                  ActionResponse::failed("Missing query argument for recall_build_fix"));
    }
}

TEST_F(MemoryHandlerTest, APoisonedStoreFailsEveryStoreVerbAndChangesNothing) {
    store_two_memories();
    db->poison_for_test();
    const ActionRequest requests[] = {
        request("read_setting", {{"key", "tts_speed"}}),
        request("store_memory", {{"content", "c"}}),
        request("search_memories", {{"query", "tea"}}),
        request("update_memory", {{"id", "1"}, {"content", "changed"}}),
        request("forget_memory", {{"id", "1"}}),
        request("query_relationships", {{"name", "Ana"}}),
        request("add_entity", {{"id", "e2"}}),
        request("add_relationship", {{"from_id", "ana"}, {"to_id", "tea"}, {"relation", "r"}}),
        request("query_memory", {{"query", "tea"}}),
        request("recall_build_fix", {{"query", "x"}}),
    };
    for (const ActionRequest& r : requests) EXPECT_EQ(run(r), kLockFailed) << r.action_id;
    EXPECT_EQ(raw.count("memories"), 2);
    EXPECT_EQ(raw.count("entities"), 2);
    EXPECT_EQ(recall_counts(), (std::vector<std::string>{"0", "0"}));
}

TEST_F(MemoryHandlerTest, OtherVerbsGoToTheCategoryExecutors) {
    for (const char* verb : {"Store_memory", "store_memory ", "list_memories"}) {
        EXPECT_EQ(run(request(verb, {{"content", "c"}})),
                  ActionResponse::failed("Unknown action category: memory"))
            << verb;
    }
    EXPECT_EQ(raw.count("memories"), 0);
    EXPECT_EQ(run(request("search_file", {{"filename", "Report.PDF"}}, "file")),
              ActionResponse::succeeded(
                  "Found file match for 'Report.PDF' at ~/projects/vorn_halvex_os"));
}

// ---------------------------------------------------------------- code search

class CodeSearchVerbTest : public MemoryHandlerTest {
protected:
    CodeSearchVerbTest() {
        project.write("src/main.rs",
                      "// entry\nfn Load_Config() {\n    load_config_inner();\r\n}\n");
        project.write("notes.md", "load_config\n");
        project.write("node_modules/x.js", "load_config();\n");
        project.write("build/y.rs", "load_config();\n");
        project.write("Main.RS", "load_config();\n");
        project.write("bad.rs", "load_config(); \xFF\n");
    }

    const std::string found =
        "Found 2 occurrence(s) of 'LOAD_CONFIG' in project structure:\n"
        "src/main.rs:2: fn Load_Config() {\nsrc/main.rs:3: load_config_inner();";
};

TEST_F(CodeSearchVerbTest, SearchesTheDefaultFolder) {
    EXPECT_EQ(run(request("search_codebase", {{"query", "LOAD_CONFIG"}})),
              ActionResponse::succeeded(found));
    std::filesystem::create_directory_symlink(project.path(), project / "src" / "again");
    EXPECT_EQ(run(request("search_codebase", {{"query", "LOAD_CONFIG"}})),
              ActionResponse::succeeded(found));
    EXPECT_EQ(run(request("search_codebase", {{"prompt", "load_config"}})),
              ActionResponse::succeeded(
                  "Found 2 occurrence(s) of 'load_config' in project structure:\n"
                  "src/main.rs:2: fn Load_Config() {\nsrc/main.rs:3: load_config_inner();"));
    EXPECT_EQ(run(request("search_codebase", {{"query", ""}, {"prompt", "main"}})),
              ActionResponse::failed("Missing query argument for search_codebase"));
    EXPECT_EQ(run(request("search_codebase", {})),
              ActionResponse::failed("Missing query argument for search_codebase"));
}

TEST_F(CodeSearchVerbTest, StopsAtFiftyHits) {
    std::string lines;
    for (int i = 1; i <= 60; ++i) lines += "let load_config_" + std::to_string(i) + " = 0;\n";
    test::TempDir many;
    many.write("many.rs", lines);
    auto h = make_handler(many.path().string());
    const auto answer = run_on(h, request("search_codebase", {{"query", "LOAD_CONFIG"}}));
    ASSERT_TRUE(answer.success);
    EXPECT_EQ(answer.output.rfind("Found 50 occurrence(s) of 'LOAD_CONFIG' in project structure:\n"
                                  "many.rs:1: let load_config_1 = 0;\n",
                                  0),
              0U);
    EXPECT_TRUE(answer.output.ends_with("\nmany.rs:50: let load_config_50 = 0;"));
}

TEST_F(CodeSearchVerbTest, TheActiveFolderWinsUnlessTheContextIsPoisoned) {
    test::TempDir other;
    other.write("lib.py", "LOAD_CONFIG = 1\n");
    const auto other_answer = ActionResponse::succeeded(
        "Found 1 occurrence(s) of 'LOAD_CONFIG' in project structure:\nlib.py:1: LOAD_CONFIG = 1");
    {
        auto context = conversation->lock();
        ASSERT_TRUE(context);
        (*context)->active_folder = other.path().string();
    }
    EXPECT_EQ(run(request("search_codebase", {{"query", "LOAD_CONFIG"}})), other_answer);
    conversation->poison_for_test();
    EXPECT_EQ(run(request("search_codebase", {{"query", "LOAD_CONFIG"}})),
              ActionResponse::succeeded(found));

    auto missing = make_handler("/t/missing");
    EXPECT_EQ(run_on(missing, request("search_codebase", {{"query", "x"}})),
              ActionResponse::succeeded("No occurrences of 'x' found in codebase '/t/missing'."));
}

}  // namespace
}  // namespace vh::action_bus
