#include "environment_awareness/history_copy.hpp"

#include <sqlite3.h>

#include <chrono>
#include <optional>
#include <system_error>

#include "database/statement.hpp"
#include "platform/files.hpp"
#include "text/utf8.hpp"

namespace vh::environment_awareness::browser_context_engine {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kMicrosPerSecond = 1'000'000;
constexpr std::int64_t kEpochGapMicros = 11'644'473'600LL * kMicrosPerSecond;
constexpr std::string_view kUnknownTime = "Unknown";

// A connection to a file of another program: opened with SQLite's default flags, closed when it
// goes away. Never Database::open, which would lay the assistant's schema into the file.
class ForeignConnection {
public:
    explicit ForeignConnection(const fs::path& file) {
        if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) {
            sqlite3_close(db_);
            db_ = nullptr;
        }
    }
    ~ForeignConnection() { sqlite3_close(db_); }
    ForeignConnection(const ForeignConnection&) = delete;
    ForeignConnection& operator=(const ForeignConnection&) = delete;

    sqlite3* get() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

// Text in valid UTF-8, else none (NULL, numbers, blobs and broken text alike).
std::optional<std::string> strict_text(sqlite3_stmt* stmt, int column) {
    if (sqlite3_column_type(stmt, column) != SQLITE_TEXT) return std::nullopt;
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    const std::string_view value(bytes != nullptr ? bytes : "",
                                 static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
    if (!text::is_valid_utf8(value)) return std::nullopt;
    return std::string(value);
}

std::string visit_time(sqlite3_stmt* stmt, int column) {
    if (sqlite3_column_type(stmt, column) != SQLITE_TEXT) return std::string(kUnknownTime);
    return text::utf8_lossy(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)));
}

fs::path with_wal_suffix(fs::path path) {
    path += "-wal";
    return path;
}

// The source and, when there is one, its write-ahead log, copied as `copy` and `copy`-wal. A
// log that cannot be copied is left out: the main file alone is still a whole database.
bool copy_history(const fs::path& source, const fs::path& copy) {
    std::error_code error;
    if (!fs::is_regular_file(source, error)) return false;
    if (!fs::copy_file(source, copy, error) || error) return false;
    const fs::path wal = with_wal_suffix(source);
    if (fs::is_regular_file(wal, error)) {
        const fs::path wal_copy = with_wal_suffix(copy);
        if (!fs::copy_file(wal, wal_copy, error) || error) fs::remove(wal_copy, error);
    }
    return true;
}

std::vector<HistoryEntry> query_copy(const fs::path& copy, const HistoryQuery& query) {
    std::vector<HistoryEntry> entries;
    const ForeignConnection connection(copy);
    if (connection.get() == nullptr) return entries;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(connection.get(), query.sql.data(), static_cast<int>(query.sql.size()),
                           &raw, nullptr) != SQLITE_OK ||
        raw == nullptr) {
        sqlite3_finalize(raw);
        return entries;
    }
    // Finalized (null release) before the connection closes.
    database::Statement statement(connection.get(), raw, nullptr, nullptr);
    statement.bind_i64(1, query.cutoff);
    for (auto row = statement.step(); row && *row; row = statement.step()) {
        auto url = strict_text(raw, 0);
        auto title = strict_text(raw, 1);
        if (!url || !title) continue;
        entries.push_back({std::move(*url), std::move(*title), visit_time(raw, 2),
                           std::string(query.browser)});
    }
    return entries;
}

std::int64_t seconds_since_epoch(platform::Clock::SystemTime time) {
    return std::chrono::floor<std::chrono::seconds>(time.time_since_epoch()).count();
}

}  // namespace

std::int64_t chromium_cutoff(platform::Clock::SystemTime now) {
    const auto start = now - std::chrono::seconds(kHistoryWindowSeconds);
    if (start.time_since_epoch().count() < 0) return kEpochGapMicros;
    return seconds_since_epoch(start) * kMicrosPerSecond + kEpochGapMicros;
}

std::int64_t firefox_cutoff(platform::Clock::SystemTime now) {
    const auto start = now - std::chrono::seconds(kHistoryWindowSeconds);
    if (start.time_since_epoch().count() < 0) return 0;
    return std::chrono::floor<std::chrono::microseconds>(start.time_since_epoch()).count();
}

std::vector<HistoryEntry> read_history_copy(const fs::path& source, const HistoryQuery& query) {
    auto folder = platform::make_private_temp_dir("vh-history-");
    if (!folder) return {};
    const fs::path copy = folder->path() / std::string(query.copy_name);
    if (!copy_history(source, copy)) return {};
    return query_copy(copy, query);
}

}  // namespace vh::environment_awareness::browser_context_engine
