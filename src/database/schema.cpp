#include "database/schema.hpp"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "database/db.hpp"
#include "database/memory_first_ranked.hpp"
#include "database/memory_index.hpp"
#include "database/memory_recalls.hpp"
#include "database/performance_totals.hpp"
#include "database/read_rows.hpp"
#include "diag/diag.hpp"

namespace vh::database {
namespace {

constexpr std::string_view kTablesBeforeMemoriesMigration[] = {
    "CREATE TABLE IF NOT EXISTS nodes ("
    " id TEXT PRIMARY KEY, label TEXT NOT NULL, node_type TEXT NOT NULL, metadata TEXT)",

    "CREATE TABLE IF NOT EXISTS edges ("
    " from_id TEXT NOT NULL, to_id TEXT NOT NULL, relation TEXT NOT NULL, metadata TEXT,"
    " PRIMARY KEY (from_id, to_id, relation),"
    " FOREIGN KEY (from_id) REFERENCES nodes(id) ON DELETE CASCADE,"
    " FOREIGN KEY (to_id) REFERENCES nodes(id) ON DELETE CASCADE)",

    "CREATE TABLE IF NOT EXISTS conversations ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, timestamp DATETIME DEFAULT CURRENT_TIMESTAMP,"
    " sender TEXT NOT NULL, message TEXT NOT NULL)",

    "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)",

    "CREATE TABLE IF NOT EXISTS entities ("
    " id TEXT PRIMARY KEY, name TEXT NOT NULL, entity_type TEXT NOT NULL, description TEXT)",

    "CREATE TABLE IF NOT EXISTS relationships ("
    " from_entity_id TEXT NOT NULL, to_entity_id TEXT NOT NULL, relation TEXT NOT NULL,"
    " PRIMARY KEY (from_entity_id, to_entity_id, relation),"
    " FOREIGN KEY (from_entity_id) REFERENCES entities(id) ON DELETE CASCADE,"
    " FOREIGN KEY (to_entity_id) REFERENCES entities(id) ON DELETE CASCADE)",

    "CREATE TABLE IF NOT EXISTS memories ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, content TEXT NOT NULL,"
    " importance_score REAL DEFAULT 0.5, decay_score REAL DEFAULT 0.0,"
    " recall_frequency INTEGER DEFAULT 0,"
    " last_recalled_at DATETIME DEFAULT CURRENT_TIMESTAMP,"
    " created_at DATETIME DEFAULT CURRENT_TIMESTAMP)",
};

constexpr std::string_view kTablesBeforeExecutionsMigration[] = {
    "CREATE TABLE IF NOT EXISTS memory_tags ("
    " memory_id INTEGER, tag TEXT NOT NULL, PRIMARY KEY (memory_id, tag),"
    " FOREIGN KEY (memory_id) REFERENCES memories(id) ON DELETE CASCADE)",

    kCreateMemoryRecalls,

    "CREATE TABLE IF NOT EXISTS conversation_history ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, timestamp DATETIME DEFAULT CURRENT_TIMESTAMP,"
    " sender TEXT NOT NULL, message TEXT NOT NULL)",

    "CREATE TABLE IF NOT EXISTS user_preferences (key TEXT PRIMARY KEY, value TEXT NOT NULL)",

    "CREATE TABLE IF NOT EXISTS behavior_logs ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, timestamp DATETIME DEFAULT CURRENT_TIMESTAMP,"
    " process_name TEXT NOT NULL, window_title TEXT NOT NULL, browser_url TEXT,"
    " active_folder TEXT, active_file TEXT)",

    "CREATE TABLE IF NOT EXISTS user_habits ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, habit_type TEXT NOT NULL, target TEXT NOT NULL,"
    " hour INTEGER NOT NULL, confidence REAL DEFAULT 0.0,"
    " last_detected_at DATETIME DEFAULT CURRENT_TIMESTAMP)",

    "CREATE TABLE IF NOT EXISTS calendar_events ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT NOT NULL,"
    " start_time DATETIME NOT NULL, description TEXT)",

    "CREATE TABLE IF NOT EXISTS learned_patterns ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, pattern_type TEXT NOT NULL,"
    " key_name TEXT NOT NULL, val_name TEXT NOT NULL, frequency INTEGER DEFAULT 1,"
    " confidence REAL DEFAULT 0.1, last_used DATETIME DEFAULT CURRENT_TIMESTAMP,"
    " UNIQUE (pattern_type, key_name))",

    "CREATE TABLE IF NOT EXISTS workspace_sessions ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, session_name TEXT NOT NULL,"
    " project_name TEXT NOT NULL, project_path TEXT NOT NULL, open_apps TEXT NOT NULL,"
    " open_files TEXT NOT NULL, browser_tabs TEXT NOT NULL,"
    " created_at DATETIME DEFAULT CURRENT_TIMESTAMP)",

    "CREATE TABLE IF NOT EXISTS task_executions ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, task_name TEXT NOT NULL, command TEXT NOT NULL,"
    " output TEXT NOT NULL, success INTEGER NOT NULL, error_msg TEXT,"
    " timestamp DATETIME DEFAULT CURRENT_TIMESTAMP, duration_ms REAL DEFAULT 0.0,"
    " retries INTEGER DEFAULT 0)",
};

constexpr std::string_view kTablesAfterMigrations[] = {
    "CREATE TABLE IF NOT EXISTS solutions ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, error_pattern TEXT NOT NULL,"
    " solution_details TEXT NOT NULL, build_command TEXT NOT NULL,"
    " resolved_at DATETIME DEFAULT CURRENT_TIMESTAMP)",

    "CREATE TABLE IF NOT EXISTS performance_metrics ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, metric_name TEXT NOT NULL, value_ms REAL NOT NULL,"
    " timestamp DATETIME DEFAULT CURRENT_TIMESTAMP)",

    "CREATE TABLE IF NOT EXISTS corrections ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, timestamp DATETIME DEFAULT CURRENT_TIMESTAMP,"
    " incorrect_input TEXT NOT NULL, corrected_input TEXT NOT NULL, associated_intent TEXT)",

    "CREATE TABLE IF NOT EXISTS self_improvement_stats ("
    " command_name TEXT PRIMARY KEY, success_count INTEGER DEFAULT 0,"
    " fail_count INTEGER DEFAULT 0, success_rate REAL DEFAULT 1.0, confidence REAL DEFAULT 0.5)",

    // Covers the per-name averages the dashboards poll every two seconds.
    "CREATE INDEX IF NOT EXISTS idx_performance_metrics_name_value"
    " ON performance_metrics(metric_name, value_ms)",
};

// A column an older store may lack, and the statements that add it (their failures ignored).
struct ColumnMigration {
    std::string_view column;
    std::vector<std::string_view> statements;
};

const std::vector<ColumnMigration>& memories_migrations() {
    static const std::vector<ColumnMigration> migrations = {
        {"importance_score", {"ALTER TABLE memories ADD COLUMN importance_score REAL DEFAULT 0.5"}},
        {"decay_score", {"ALTER TABLE memories ADD COLUMN decay_score REAL DEFAULT 0.0"}},
        {"recall_frequency",
         {"ALTER TABLE memories ADD COLUMN recall_frequency INTEGER DEFAULT 0"}},
        // SQLite cannot add a column whose default is CURRENT_TIMESTAMP to an existing table, so
        // the column comes without a default and the existing rows get the current time.
        {"last_recalled_at",
         {"ALTER TABLE memories ADD COLUMN last_recalled_at DATETIME",
          "UPDATE memories SET last_recalled_at = CURRENT_TIMESTAMP"
          " WHERE last_recalled_at IS NULL"}},
    };
    return migrations;
}

const std::vector<ColumnMigration>& task_executions_migrations() {
    static const std::vector<ColumnMigration> migrations = {
        {"duration_ms", {"ALTER TABLE task_executions ADD COLUMN duration_ms REAL DEFAULT 0.0"}},
        {"retries", {"ALTER TABLE task_executions ADD COLUMN retries INTEGER DEFAULT 0"}},
    };
    return migrations;
}

struct SeedNode {
    std::string_view id, label, node_type, metadata;
};
constexpr SeedNode kSeedNodes[] = {
    {"user", "User (Vorn)", "person", "{}"},
    {"vorn_os", "VORN OS", "system", "{}"},
    {"chrome", "Chrome", "app", R"({"path":"chrome.exe"})"},
    {"vscode", "VS Code", "app", R"({"path":"code.cmd"})"},
};

struct SeedEdge {
    std::string_view from_id, to_id, relation;
};
constexpr SeedEdge kSeedEdges[] = {
    {"user", "vorn_os", "Controls"},
    {"vorn_os", "chrome", "Launches"},
    {"vorn_os", "vscode", "Launches"},
};

Result<void> create_all(Database& db, std::span<const std::string_view> statements) {
    for (const auto sql : statements) {
        if (auto done = db.execute(sql); !done) return done;
    }
    return ok();
}

Result<std::vector<std::string>> column_names(Database& db, std::string_view table_info_sql) {
    auto stmt = db.prepare(table_info_sql);
    if (!stmt) return err(stmt.error());
    std::vector<std::string> names;
    for (;;) {
        auto row = stmt->step();
        if (!row) return err(row.error());
        if (!*row) return names;
        auto name = stmt->read_text(1);
        if (!name) return err(name.error());
        names.push_back(std::move(name).value());
    }
}

Result<void> migrate(Database& db, std::string_view table_info_sql,
                     const std::vector<ColumnMigration>& migrations) {
    auto names = column_names(db, table_info_sql);
    if (!names) return err(names.error());
    for (const auto& migration : migrations) {
        if (std::find(names->begin(), names->end(), migration.column) != names->end()) continue;
        // A migration never fails the open: a store that cannot take the column keeps working
        // without it.
        for (const auto sql : migration.statements) (void)db.execute(sql);
    }
    return ok();
}

Result<std::int64_t> count(Database& db, std::string_view sql) {
    auto stmt = db.prepare(sql);
    if (!stmt) return err(stmt.error());
    return read_single_i64(*stmt);
}

// The start content of the display graph, all or nothing.
Result<void> seed_initial_data(Database& db) {
    auto transaction = Transaction::begin(db);
    if (!transaction) return err(transaction.error());
    for (const auto& node : kSeedNodes) {
        auto stmt = db.prepare(
            "INSERT INTO nodes (id, label, node_type, metadata) VALUES (?1, ?2, ?3, ?4)");
        if (!stmt) return err(stmt.error());
        stmt->bind_text(1, node.id)
            .bind_text(2, node.label)
            .bind_text(3, node.node_type)
            .bind_text(4, node.metadata);
        if (auto done = stmt->run(); !done) return done;
    }
    for (const auto& edge : kSeedEdges) {
        auto stmt = db.prepare(
            "INSERT INTO edges (from_id, to_id, relation, metadata) VALUES (?1, ?2, ?3, ?4)");
        if (!stmt) return err(stmt.error());
        stmt->bind_text(1, edge.from_id)
            .bind_text(2, edge.to_id)
            .bind_text(3, edge.relation)
            .bind_text(4, "{}");
        if (auto done = stmt->run(); !done) return done;
    }
    return transaction->commit();
}

// The four user settings, all or nothing.
Result<void> seed_settings(Database& db, const platform::Env& env) {
    const std::string key = env.get("GROQ_API_KEY").value_or("");
    const std::pair<std::string_view, std::string_view> settings[] = {
        {"groq_api_key", key},
        {"groq_model", "llama-3.1-8b-instant"},
        {"wakeword_sensitivity", "0.75"},
        {"tts_speed", "1.0"},
    };
    auto transaction = Transaction::begin(db);
    if (!transaction) return err(transaction.error());
    for (const auto& [name, value] : settings) {
        if (auto done = db.set_setting(name, value); !done) return done;
    }
    return transaction->commit();
}

}  // namespace

Result<void> initialize_schema(Database& db, const platform::Env& env) {
    if (auto done = create_all(db, kTablesBeforeMemoriesMigration); !done) return done;
    if (auto done = migrate(db, "PRAGMA table_info(memories)", memories_migrations()); !done) {
        return done;
    }
    if (auto done = create_all(db, kTablesBeforeExecutionsMigration); !done) return done;
    // Like the column migrations, the index never fails the open: without it searches scan.
    if (auto indexed = ensure_memory_index(db); !indexed) {
        diag::err("Database: the memory text index could not be made (" + indexed.error() +
                  "); memory searches scan the store");
    }
    if (auto indexed = ensure_memory_rank_indexes(db); !indexed) {
        diag::err("Database: the memory ranking indexes could not be made (" + indexed.error() +
                  "); ranked listings score every memory");
    }
    if (auto done =
            migrate(db, "PRAGMA table_info(task_executions)", task_executions_migrations());
        !done) {
        return done;
    }
    if (auto done = create_all(db, kTablesAfterMigrations); !done) return done;
    // Without the totals the averages are computed from every sample, which is slower only.
    if (auto totals = ensure_performance_totals(db); !totals) {
        diag::err("Database: the latency totals could not be made (" + totals.error() +
                  "); averages scan every sample");
    }

    auto nodes = count(db, "SELECT COUNT(*) FROM nodes");
    if (!nodes) return err(nodes.error());
    if (*nodes == 0) {
        if (auto done = seed_initial_data(db); !done) return done;
    }

    auto keys = count(db, "SELECT COUNT(*) FROM settings WHERE key = 'groq_api_key'");
    if (!keys) return err(keys.error());
    if (*keys == 0) {
        if (auto done = seed_settings(db, env); !done) return done;
    }
    return ok();
}

}  // namespace vh::database
