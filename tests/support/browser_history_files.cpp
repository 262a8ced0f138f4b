#include "support/browser_history_files.hpp"

#include <sqlite3.h>

#include <stdexcept>

namespace vh::test {
namespace {

constexpr std::int64_t kEpochGapSeconds = 11'644'473'600LL;

class Writer {
public:
    explicit Writer(const std::filesystem::path& file) {
        if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
        std::filesystem::remove(file);
        if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) fail("open " + file.string());
    }
    ~Writer() { sqlite3_close(db_); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
    }

    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) fail(sql);
        return stmt;
    }

    void bind_title(sqlite3_stmt* stmt, int index, const std::optional<std::string>& title) {
        if (title) {
            sqlite3_bind_text(stmt, index, title->data(), static_cast<int>(title->size()),
                              SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_null(stmt, index);
        }
    }

    void step_and_reset(sqlite3_stmt* stmt) {
        if (sqlite3_step(stmt) != SQLITE_DONE) fail("step");
        sqlite3_reset(stmt);
    }

    [[noreturn]] void fail(const std::string& what) {
        throw std::runtime_error(what + ": " + (db_ != nullptr ? sqlite3_errmsg(db_) : "?"));
    }

private:
    sqlite3* db_ = nullptr;
};

}  // namespace

const char* const kFirefoxSchema =
    "CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR);"
    "CREATE TABLE moz_historyvisits (id INTEGER PRIMARY KEY, place_id INTEGER, visit_date "
    "INTEGER);"
    "CREATE INDEX moz_historyvisits_dateindex ON moz_historyvisits (visit_date);";

std::int64_t chromium_time(WallTime time) {
    return std::chrono::duration_cast<std::chrono::microseconds>(time.time_since_epoch()).count() +
           kEpochGapSeconds * 1'000'000;
}

std::int64_t firefox_time(WallTime time) {
    return std::chrono::duration_cast<std::chrono::microseconds>(time.time_since_epoch()).count();
}

void write_chromium_history(const std::filesystem::path& file,
                            const std::vector<ChromiumRow>& rows) {
    Writer writer(file);
    writer.exec(
        "CREATE TABLE urls (id INTEGER PRIMARY KEY AUTOINCREMENT, url LONGVARCHAR, title "
        "LONGVARCHAR, last_visit_time INTEGER NOT NULL);"
        "CREATE INDEX urls_url_index ON urls (url);"
        "BEGIN");
    sqlite3_stmt* insert =
        writer.prepare("INSERT INTO urls (url, title, last_visit_time) VALUES (?1, ?2, ?3)");
    for (const ChromiumRow& row : rows) {
        sqlite3_bind_text(insert, 1, row.url.data(), static_cast<int>(row.url.size()),
                          SQLITE_TRANSIENT);
        writer.bind_title(insert, 2, row.title);
        sqlite3_bind_int64(insert, 3, row.last_visit_time);
        writer.step_and_reset(insert);
    }
    sqlite3_finalize(insert);
    writer.exec("COMMIT");
}

void write_firefox_places(const std::filesystem::path& file,
                          const std::vector<FirefoxPlace>& places) {
    Writer writer(file);
    writer.exec(kFirefoxSchema);
    writer.exec("BEGIN");
    sqlite3_stmt* place = writer.prepare("INSERT INTO moz_places (id, url, title) VALUES (?1, ?2, ?3)");
    sqlite3_stmt* visit =
        writer.prepare("INSERT INTO moz_historyvisits (place_id, visit_date) VALUES (?1, ?2)");
    std::int64_t id = 0;
    for (const FirefoxPlace& entry : places) {
        ++id;
        sqlite3_bind_int64(place, 1, id);
        sqlite3_bind_text(place, 2, entry.url.data(), static_cast<int>(entry.url.size()),
                          SQLITE_TRANSIENT);
        writer.bind_title(place, 3, entry.title);
        writer.step_and_reset(place);
        for (const std::int64_t date : entry.visit_dates) {
            sqlite3_bind_int64(visit, 1, id);
            sqlite3_bind_int64(visit, 2, date);
            writer.step_and_reset(visit);
        }
    }
    sqlite3_finalize(place);
    sqlite3_finalize(visit);
    writer.exec("COMMIT");
}

}  // namespace vh::test
