// Opening a store: the schema of a fresh file, the pragmas of the connection, the start content,
// reopening, migrations of older files, foreign keys and path checks.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "database/db.hpp"
#include "database/store_fixture.hpp"
#include "platform/linux/sodium_secret_protector.hpp"

namespace vh::database {
namespace {

using test::Cell;
using test::Rows;
using test::TestStore;

// One row of PRAGMA table_info: name, declared type, notnull, default text (none = NULL),
// position in the primary key.
struct ColumnSpec {
    const char* name;
    const char* type;
    int notnull;
    const char* dflt;
    int pk;
};

struct TableSpec {
    const char* table;
    std::vector<ColumnSpec> columns;
};

constexpr const char* kNow = "CURRENT_TIMESTAMP";

const ColumnSpec kId{"id", "INTEGER", 0, nullptr, 1};

const std::vector<TableSpec>& expected_schema() {
    static const std::vector<TableSpec> tables = {
        {"nodes",
         {{"id", "TEXT", 0, nullptr, 1},
          {"label", "TEXT", 1, nullptr, 0},
          {"node_type", "TEXT", 1, nullptr, 0},
          {"metadata", "TEXT", 0, nullptr, 0}}},
        {"edges",
         {{"from_id", "TEXT", 1, nullptr, 1},
          {"to_id", "TEXT", 1, nullptr, 2},
          {"relation", "TEXT", 1, nullptr, 3},
          {"metadata", "TEXT", 0, nullptr, 0}}},
        {"conversations",
         {kId,
          {"timestamp", "DATETIME", 0, kNow, 0},
          {"sender", "TEXT", 1, nullptr, 0},
          {"message", "TEXT", 1, nullptr, 0}}},
        {"settings", {{"key", "TEXT", 0, nullptr, 1}, {"value", "TEXT", 1, nullptr, 0}}},
        {"entities",
         {{"id", "TEXT", 0, nullptr, 1},
          {"name", "TEXT", 1, nullptr, 0},
          {"entity_type", "TEXT", 1, nullptr, 0},
          {"description", "TEXT", 0, nullptr, 0}}},
        {"relationships",
         {{"from_entity_id", "TEXT", 1, nullptr, 1},
          {"to_entity_id", "TEXT", 1, nullptr, 2},
          {"relation", "TEXT", 1, nullptr, 3}}},
        {"memories",
         {kId,
          {"content", "TEXT", 1, nullptr, 0},
          {"importance_score", "REAL", 0, "0.5", 0},
          {"decay_score", "REAL", 0, "0.0", 0},
          {"recall_frequency", "INTEGER", 0, "0", 0},
          {"last_recalled_at", "DATETIME", 0, kNow, 0},
          {"created_at", "DATETIME", 0, kNow, 0}}},
        {"memory_tags", {{"memory_id", "INTEGER", 0, nullptr, 1}, {"tag", "TEXT", 1, nullptr, 2}}},
        {"memory_recalls",
         {{"memory_id", "INTEGER", 0, nullptr, 1},
          {"pending", "INTEGER", 1, nullptr, 0},
          {"recalled_at", "DATETIME", 1, nullptr, 0}}},
        {"conversation_history",
         {kId,
          {"timestamp", "DATETIME", 0, kNow, 0},
          {"sender", "TEXT", 1, nullptr, 0},
          {"message", "TEXT", 1, nullptr, 0}}},
        {"user_preferences", {{"key", "TEXT", 0, nullptr, 1}, {"value", "TEXT", 1, nullptr, 0}}},
        {"behavior_logs",
         {kId,
          {"timestamp", "DATETIME", 0, kNow, 0},
          {"process_name", "TEXT", 1, nullptr, 0},
          {"window_title", "TEXT", 1, nullptr, 0},
          {"browser_url", "TEXT", 0, nullptr, 0},
          {"active_folder", "TEXT", 0, nullptr, 0},
          {"active_file", "TEXT", 0, nullptr, 0}}},
        {"user_habits",
         {kId,
          {"habit_type", "TEXT", 1, nullptr, 0},
          {"target", "TEXT", 1, nullptr, 0},
          {"hour", "INTEGER", 1, nullptr, 0},
          {"confidence", "REAL", 0, "0.0", 0},
          {"last_detected_at", "DATETIME", 0, kNow, 0}}},
        {"calendar_events",
         {kId,
          {"title", "TEXT", 1, nullptr, 0},
          {"start_time", "DATETIME", 1, nullptr, 0},
          {"description", "TEXT", 0, nullptr, 0}}},
        {"learned_patterns",
         {kId,
          {"pattern_type", "TEXT", 1, nullptr, 0},
          {"key_name", "TEXT", 1, nullptr, 0},
          {"val_name", "TEXT", 1, nullptr, 0},
          {"frequency", "INTEGER", 0, "1", 0},
          {"confidence", "REAL", 0, "0.1", 0},
          {"last_used", "DATETIME", 0, kNow, 0}}},
        {"workspace_sessions",
         {kId,
          {"session_name", "TEXT", 1, nullptr, 0},
          {"project_name", "TEXT", 1, nullptr, 0},
          {"project_path", "TEXT", 1, nullptr, 0},
          {"open_apps", "TEXT", 1, nullptr, 0},
          {"open_files", "TEXT", 1, nullptr, 0},
          {"browser_tabs", "TEXT", 1, nullptr, 0},
          {"created_at", "DATETIME", 0, kNow, 0}}},
        {"task_executions",
         {kId,
          {"task_name", "TEXT", 1, nullptr, 0},
          {"command", "TEXT", 1, nullptr, 0},
          {"output", "TEXT", 1, nullptr, 0},
          {"success", "INTEGER", 1, nullptr, 0},
          {"error_msg", "TEXT", 0, nullptr, 0},
          {"timestamp", "DATETIME", 0, kNow, 0},
          {"duration_ms", "REAL", 0, "0.0", 0},
          {"retries", "INTEGER", 0, "0", 0}}},
        {"solutions",
         {kId,
          {"error_pattern", "TEXT", 1, nullptr, 0},
          {"solution_details", "TEXT", 1, nullptr, 0},
          {"build_command", "TEXT", 1, nullptr, 0},
          {"resolved_at", "DATETIME", 0, kNow, 0}}},
        {"performance_metrics",
         {kId,
          {"metric_name", "TEXT", 1, nullptr, 0},
          {"value_ms", "REAL", 1, nullptr, 0},
          {"timestamp", "DATETIME", 0, kNow, 0}}},
        {"performance_metric_totals",
         {{"metric_name", "TEXT", 0, nullptr, 1},
          {"sample_count", "INTEGER", 1, nullptr, 0},
          {"total_ms", "REAL", 1, nullptr, 0}}},
        {"corrections",
         {kId,
          {"timestamp", "DATETIME", 0, kNow, 0},
          {"incorrect_input", "TEXT", 1, nullptr, 0},
          {"corrected_input", "TEXT", 1, nullptr, 0},
          {"associated_intent", "TEXT", 0, nullptr, 0}}},
        {"self_improvement_stats",
         {{"command_name", "TEXT", 0, nullptr, 1},
          {"success_count", "INTEGER", 0, "0", 0},
          {"fail_count", "INTEGER", 0, "0", 0},
          {"success_rate", "REAL", 0, "1.0", 0},
          {"confidence", "REAL", 0, "0.5", 0}}},
    };
    return tables;
}

std::vector<Cell> as_cells(const ColumnSpec& c) {
    auto opt = [](const char* s) { return s == nullptr ? Cell{} : Cell{s}; };
    return {c.name, c.type, std::to_string(c.notnull), opt(c.dflt), std::to_string(c.pk)};
}

// PRAGMA table_info rows without the leading column number.
Rows table_info(test::RawDb& raw, const std::string& table) {
    Rows rows = raw.rows("PRAGMA table_info(" + table + ")");
    for (auto& row : rows) row.erase(row.begin());
    return rows;
}

std::vector<std::string> strings(const Rows& rows, std::size_t column) {
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(row.at(column).value_or("NULL"));
    return out;
}

TEST(DatabaseSchema, FreshStoreHasEveryTableWithItsColumns) {
    TestStore store;
    auto db = store.open();
    auto raw = store.raw();
    for (const auto& table : expected_schema()) {
        SCOPED_TRACE(table.table);
        Rows expected;
        for (const auto& column : table.columns) expected.push_back(as_cells(column));
        EXPECT_EQ(table_info(raw, table.table), expected);
    }

    std::vector<std::string> wanted;
    for (const auto& table : expected_schema()) wanted.emplace_back(table.table);
    std::sort(wanted.begin(), wanted.end());
    // The memory text index and its FTS5 shadow tables are checked apart.
    EXPECT_EQ(strings(raw.rows("SELECT name FROM sqlite_master WHERE type = 'table'"
                               " AND name NOT LIKE 'sqlite_%' AND name NOT LIKE 'memory_text%'"
                               " ORDER BY name"),
                      0),
              wanted);
    EXPECT_EQ(strings(raw.rows("PRAGMA table_info(memory_text)"), 1),
              (std::vector<std::string>{"content", "tags"}));
}

TEST(DatabaseSchema, ReferencesCascadeOnDelete) {
    struct Case {
        const char* table;
        const char* from;
        const char* parent;
        const char* to;
    };
    const Case cases[] = {
        {"edges", "from_id", "nodes", "id"},
        {"edges", "to_id", "nodes", "id"},
        {"relationships", "from_entity_id", "entities", "id"},
        {"relationships", "to_entity_id", "entities", "id"},
        {"memory_tags", "memory_id", "memories", "id"},
        {"memory_recalls", "memory_id", "memories", "id"},
    };
    TestStore store;
    auto db = store.open();
    auto raw = store.raw();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.from);
        // id, seq, table, from, to, on_update, on_delete, match
        const Rows keys = raw.rows(std::string("PRAGMA foreign_key_list(") + c.table + ")");
        const auto found = std::find_if(keys.begin(), keys.end(),
                                        [&](const auto& row) { return row[3] == c.from; });
        ASSERT_NE(found, keys.end());
        EXPECT_EQ((*found)[2], Cell{c.parent});
        EXPECT_EQ((*found)[4], Cell{c.to});
        EXPECT_EQ((*found)[6], Cell{"CASCADE"});
    }
}

TEST(DatabaseSchema, HasTheUniquePatternIndexAndTheMetricsIndex) {
    TestStore store;
    auto db = store.open();
    auto raw = store.raw();

    // seq, name, unique, origin, partial
    const Rows indexes = raw.rows("PRAGMA index_list(learned_patterns)");
    const auto unique = std::find_if(indexes.begin(), indexes.end(), [](const auto& row) {
        return row[2] == Cell{"1"} && row[3] == Cell{"u"};
    });
    ASSERT_NE(unique, indexes.end());
    EXPECT_EQ(strings(raw.rows("PRAGMA index_info(" + (*unique)[1].value() + ")"), 2),
              (std::vector<std::string>{"pattern_type", "key_name"}));

    EXPECT_EQ(raw.scalar("SELECT tbl_name FROM sqlite_master"
                         " WHERE name = 'idx_performance_metrics_name_value'"),
              Cell{"performance_metrics"});
    EXPECT_EQ(strings(raw.rows("PRAGMA index_info(idx_performance_metrics_name_value)"), 2),
              (std::vector<std::string>{"metric_name", "value_ms"}));
}

TEST(DatabaseSchema, ConnectionEnforcesForeignKeysAndUsesWalWithoutDiskWaits) {
    TestStore store;
    auto db = store.open();
    auto fk = db.prepare("PRAGMA foreign_keys");
    ASSERT_TRUE(fk);
    ASSERT_TRUE(fk->step().value_or(false));
    EXPECT_EQ(fk->read_i64(0).value_or(-1), 1);

    auto mode = db.prepare("PRAGMA journal_mode");
    ASSERT_TRUE(mode);
    ASSERT_TRUE(mode->step().value_or(false));
    EXPECT_EQ(mode->read_text(0).value_or(""), "wal");

    // Under WAL, commits do not wait for the disk (1 is NORMAL, 2 the default FULL).
    auto sync = db.prepare("PRAGMA synchronous");
    ASSERT_TRUE(sync);
    ASSERT_TRUE(sync->step().value_or(false));
    EXPECT_EQ(sync->read_i64(0).value_or(-1), 1);
}

// ------------------------------------------------------------------ seeding and reopening

const Rows kSeedNodes = {
    {"user", "User (Vorn)", "person", "{}"},
    {"vorn_os", "VORN OS", "system", "{}"},
    {"chrome", "Chrome", "app", R"({"path":"chrome.exe"})"},
    {"vscode", "VS Code", "app", R"({"path":"code.cmd"})"},
};
const Rows kSeedEdges = {
    {"user", "vorn_os", "Controls", "{}"},
    {"vorn_os", "chrome", "Launches", "{}"},
    {"vorn_os", "vscode", "Launches", "{}"},
};
const Rows kDefaultSettings = {
    {"groq_api_key", ""},
    {"groq_model", "llama-3.1-8b-instant"},
    {"tts_speed", "1.0"},
    {"wakeword_sensitivity", "0.75"},
};

Rows graph_nodes(test::RawDb& raw) {
    return raw.rows("SELECT id, label, node_type, metadata FROM nodes ORDER BY rowid");
}
Rows graph_edges(test::RawDb& raw) {
    return raw.rows("SELECT from_id, to_id, relation, metadata FROM edges ORDER BY rowid");
}
Rows all_settings(test::RawDb& raw) {
    return raw.rows("SELECT key, value FROM settings ORDER BY key");
}

TEST(DatabaseSeeding, FreshStoreHoldsTheStartGraphAndSettings) {
    TestStore store;
    auto db = store.open();
    auto raw = store.raw();
    EXPECT_EQ(graph_nodes(raw), kSeedNodes);
    EXPECT_EQ(graph_edges(raw), kSeedEdges);
    EXPECT_EQ(all_settings(raw), kDefaultSettings);
    // The empty key reads as unset.
    EXPECT_EQ(db.get_setting("groq_api_key").value(), std::nullopt);
}

TEST(DatabaseSeeding, KeyFromTheEnvironmentIsStoredProtected) {
    TestStore store;
    store.env->set("GROQ_API_KEY", "sk-test");
    OpenOptions options{
        .secret_protector = std::make_shared<platform::SodiumSecretProtector>(store.dir /
                                                                             "secret.key"),
        .env = store.env};
    auto db = Database::open(store.path(), options);
    ASSERT_TRUE(db) << db.error();
    auto raw = store.raw();
    const std::string stored =
        raw.scalar("SELECT value FROM settings WHERE key = 'groq_api_key'").value();
    EXPECT_TRUE(stored.starts_with("vh1:")) << stored;
    EXPECT_EQ(db->get_setting("groq_api_key").value(), "sk-test");
}

TEST(DatabaseSeeding, ReopeningWritesNothing) {
    TestStore store;
    { auto first = store.open(); }
    auto again = store.open();
    EXPECT_EQ(again.total_changes(), 0);
}

TEST(DatabaseSeeding, EmptiedGraphIsSeededAgain) {
    TestStore store;
    {
        auto db = store.open();
        ASSERT_TRUE(db.execute("DELETE FROM nodes"));
        auto raw = store.raw();
        EXPECT_EQ(raw.count("edges"), 0);  // the cascade took the edges with the nodes
    }
    auto db = store.open();
    auto raw = store.raw();
    EXPECT_EQ(graph_nodes(raw), kSeedNodes);
    EXPECT_EQ(graph_edges(raw), kSeedEdges);
}

TEST(DatabaseSeeding, SettingsAreSeededOnlyWhenTheKeyRowIsMissing) {
    struct Case {
        const char* name;
        const char* change;
        Rows expected;
    };
    const Case cases[] = {
        {"key row kept, others missing",
         "DELETE FROM settings WHERE key <> 'groq_api_key'",
         {{"groq_api_key", ""}}},
        {"key row missing, others custom",
         "DELETE FROM settings WHERE key = 'groq_api_key';"
         "UPDATE settings SET value = 'custom'",
         kDefaultSettings},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestStore store;
        { auto db = store.open(); }
        store.raw().exec(c.change);
        auto db = store.open();
        auto raw = store.raw();
        EXPECT_EQ(all_settings(raw), c.expected);
    }
}

TEST(DatabaseSeeding, FailedGraphSeedingLeavesNoNodesAndFailsTheOpen) {
    TestStore store;
    { auto db = store.open(); }
    store.raw().exec(
        "DELETE FROM nodes;"
        "CREATE TRIGGER freeze_edges BEFORE INSERT ON edges"
        " BEGIN SELECT RAISE(ABORT, 'edges are frozen'); END;");

    auto failed = store.try_open();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "edges are frozen");
    EXPECT_EQ(store.raw().count("nodes"), 0);

    store.raw().exec("DROP TRIGGER freeze_edges");
    auto db = store.open();
    auto raw = store.raw();
    EXPECT_EQ(graph_nodes(raw), kSeedNodes);
    EXPECT_EQ(graph_edges(raw), kSeedEdges);
}

TEST(DatabaseSeeding, FailedKeyProtectionWritesNoSettingAndFailsTheOpen) {
    TestStore store;
    store.env->set("GROQ_API_KEY", "sk-test");
    store.protector->fail_protect(true);
    ASSERT_FALSE(store.try_open());
    EXPECT_EQ(store.raw().count("settings"), 0);

    store.protector->fail_protect(false);
    auto db = store.open();
    EXPECT_EQ(db.get_setting("groq_api_key").value(), "sk-test");
}

// ------------------------------------------------------------------ migrations, keys, paths

TEST(DatabaseMigration, OldMemoriesTableGainsTheScoringColumns) {
    TestStore store;
    store.raw().exec(
        "CREATE TABLE memories (id INTEGER PRIMARY KEY AUTOINCREMENT, content TEXT NOT NULL,"
        " created_at DATETIME DEFAULT CURRENT_TIMESTAMP);"
        "INSERT INTO memories (content) VALUES ('one'), ('two');");
    auto db = store.open();
    auto raw = store.raw();
    EXPECT_EQ(strings(raw.rows("PRAGMA table_info(memories)"), 1),
              (std::vector<std::string>{"id", "content", "created_at", "importance_score",
                                        "decay_score", "recall_frequency", "last_recalled_at"}));
    const Rows rows = raw.rows(
        "SELECT importance_score, decay_score, recall_frequency,"
        " ABS(strftime('%s', last_recalled_at) - strftime('%s', 'now')) <= 5"
        " FROM memories ORDER BY id");
    EXPECT_EQ(rows, (Rows{{"0.5", "0.0", "0", "1"}, {"0.5", "0.0", "0", "1"}}));

    ASSERT_TRUE(db.execute(
        "INSERT INTO memories (content, last_recalled_at) VALUES ('three', CURRENT_TIMESTAMP)"));
    EXPECT_EQ(raw.count("memories"), 3);
}

TEST(DatabaseMigration, OldTaskExecutionsTableGainsDurationAndRetries) {
    TestStore store;
    store.raw().exec(
        "CREATE TABLE task_executions (id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " task_name TEXT NOT NULL, command TEXT NOT NULL, output TEXT NOT NULL,"
        " success INTEGER NOT NULL, error_msg TEXT,"
        " timestamp DATETIME DEFAULT CURRENT_TIMESTAMP);"
        "INSERT INTO task_executions (task_name, command, output, success)"
        " VALUES ('build', 'make', 'ok', 1);");
    auto db = store.open();
    EXPECT_EQ(store.raw().rows("SELECT duration_ms, retries FROM task_executions"),
              (Rows{{"0.0", "0"}}));
}

TEST(DatabaseForeignKeys, DeletesCascadeAndMissingParentsAreRefused) {
    TestStore store;
    auto db = store.open();
    auto raw = store.raw();
    ASSERT_TRUE(db.execute("INSERT INTO memories (id, content) VALUES (7, 'likes tea')"));
    ASSERT_TRUE(db.execute("INSERT INTO memory_tags (memory_id, tag) VALUES (7, 'drink')"));
    ASSERT_TRUE(db.execute("DELETE FROM memories WHERE id = 7"));
    EXPECT_EQ(raw.count("memory_tags"), 0);

    ASSERT_TRUE(db.execute("DELETE FROM nodes WHERE id = 'vorn_os'"));
    EXPECT_EQ(raw.count("edges"), 0);  // every start edge names vorn_os

    EXPECT_FALSE(db.execute("INSERT INTO memory_tags (memory_id, tag) VALUES (99, 'orphan')"));
    EXPECT_EQ(raw.count("memory_tags"), 0);
}

TEST(DatabasePaths, BadPathsFailWithoutCreatingAFile) {
    TestStore store;
    const std::string folder = store.dir.path().string();
    store.dir.write("plain.txt", "not a folder");
    struct Case {
        const char* name;
        std::string path;
    };
    const Case cases[] = {
        {"NUL", folder + "/a" + std::string(1, '\0') + "b.db"},
        {"not UTF-8", folder + "/bad\xff.db"},
        {"under a regular file", folder + "/plain.txt/store.db"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Database::open(c.path, store.options()));
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(store.dir.path())) {
            names.push_back(entry.path().filename().string());
        }
        EXPECT_EQ(names, std::vector<std::string>{"plain.txt"});
    }
}

}  // namespace
}  // namespace vh::database
