#include "database/db.hpp"
#include "database/memory_functions.hpp"
#include "database/memory_recalls.hpp"

#include <utility>

#include <sqlite3.h>

#include "database/schema.hpp"
#include "database/statement_cache.hpp"
#include "platform/private_files.hpp"
#include "text/utf8.hpp"

namespace vh::database {
namespace {

constexpr int kOpenFlags =
    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
constexpr int kBusyTimeoutMs = 5000;

// Asks for WAL and tells whether the connection got it.
bool journal_is_wal(Database& db) {
    auto stmt = db.prepare("PRAGMA journal_mode = WAL");
    if (!stmt) return false;
    auto row = stmt->step();
    if (!row || !*row) return false;
    auto mode = stmt->read_text(0);
    return mode && *mode == "wal";
}

// The store holds the user's conversations and memories: its file is made 0600 before SQLite
// opens it, whatever the umask, and SQLite gives its -wal and -shm files the same mode. Files an
// older version left wider are narrowed. A temporary or in-memory store, or one named by a URI,
// has no such file. Failures are left to SQLite's own open, which reports them.
void make_store_files_private(std::string_view path) {
    if (path.empty() || path == ":memory:" || path.starts_with("file:")) return;
    const std::string file(path);
    (void)platform::make_private_file(file);
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        (void)platform::narrow_to_private(file + suffix);
    }
}

}  // namespace

Database::Database(sqlite3* db, std::shared_ptr<platform::SecretProtector> protector)
    : db_(db), cache_(std::make_unique<StatementCache>(db)), protector_(std::move(protector)) {}

Database::Database(Database&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      cache_(std::move(other.cache_)),
      protector_(std::move(other.protector_)),
      transaction_depth_(std::exchange(other.transaction_depth_, 0)),
      statements_run_(std::move(other.statements_run_)) {}

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        close();
        db_ = std::exchange(other.db_, nullptr);
        cache_ = std::move(other.cache_);
        protector_ = std::move(other.protector_);
        transaction_depth_ = std::exchange(other.transaction_depth_, 0);
        statements_run_ = std::move(other.statements_run_);
    }
    return *this;
}

Database::~Database() { close(); }

void Database::close() noexcept {
    // The file keeps every recall: those a search left pending are written before it closes.
    if (db_ != nullptr && cache_) (void)fold_pending_recalls(*this);
    cache_.reset();  // cached statements are finalized before the connection closes
    if (db_ != nullptr) sqlite3_close_v2(db_);
    db_ = nullptr;
}

Result<Database> Database::open(std::string_view path, OpenOptions options) {
    if (path.find('\0') != std::string_view::npos) {
        return err("database path holds a NUL character");
    }
    if (!text::is_valid_utf8(path)) return err("database path is not valid UTF-8");
    if (!options.secret_protector) options.secret_protector = default_secret_protector();
    if (!options.env) options.env = std::make_shared<platform::ProcessEnv>();

    make_store_files_private(path);
    const std::string file(path);
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &raw, kOpenFlags, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
        sqlite3_close_v2(raw);
        return err(std::move(message));
    }
    // From here on the Database owns the connection and closes it on every failure path.
    Database db(raw, std::move(options.secret_protector));
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    if (auto failed = register_memory_functions(raw); !failed.empty()) return err(failed);

    // The library's default may be off; the cascades of the schema rely on it.
    if (auto on = db.execute("PRAGMA foreign_keys = ON"); !on) return err(on.error());
    // WAL lets the private voice-settings connection read while the shared one writes. Where the
    // file system cannot do WAL the store simply stays in rollback-journal mode.
    if (journal_is_wal(db)) {
        // In WAL mode NORMAL never corrupts the file; a power cut may only lose the newest
        // commits. It spares every commit its wait for the disk. The rollback journal keeps the
        // default, under which NORMAL could corrupt.
        (void)db.execute("PRAGMA synchronous = NORMAL");
    }

    // The page cache grows with use up to this bound (SQLite's default is 2 MiB), so a store of
    // tens of thousands of memories is listed and searched from memory rather than re-read
    // from the file on every scan, while a small store keeps its small cache.
    (void)db.execute("PRAGMA cache_size = -32768");

    if (auto schema = initialize_schema(db, *options.env); !schema) return err(schema.error());
    return db;
}

Result<Statement> Database::prepare(std::string_view sql) { return cache_->acquire(sql); }

Result<void> Database::execute(std::string_view sql) {
    auto stmt = StatementCache::prepare_once(db_, sql);
    if (!stmt) return err(stmt.error());
    return stmt->run();
}

std::int64_t Database::changes() const { return sqlite3_changes64(db_); }

std::int64_t Database::total_changes() const { return sqlite3_total_changes64(db_); }

std::int64_t Database::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_); }

void Database::count_statements() {
    if (statements_run_) return;
    statements_run_ = std::make_unique<std::uint64_t>(0);
    sqlite3_trace_v2(
        db_, SQLITE_TRACE_STMT,
        [](unsigned, void* counter, void*, void*) {
            ++*static_cast<std::uint64_t*>(counter);
            return 0;
        },
        statements_run_.get());
}

std::uint64_t Database::statements_run() const { return statements_run_ ? *statements_run_ : 0; }

}  // namespace vh::database
