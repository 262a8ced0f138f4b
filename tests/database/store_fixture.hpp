#pragma once
// A store file in a private temporary folder, opened with a fake secret protector and an
// environment map, plus a plain SQLite connection for setting up and inspecting the file
// independently of the Database under test.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "database/db.hpp"
#include "platform/fake/fake_secret_protector.hpp"
#include "platform/fake/map_env.hpp"
#include "support/temp_dir.hpp"

namespace vh::test {

using Cell = std::optional<std::string>;  // NULL reads as none
using Rows = std::vector<std::vector<Cell>>;

// A plain connection (foreign keys on); each call throws on an SQLite error, which fails the test.
class RawDb {
public:
    explicit RawDb(const std::string& path) {
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
            throw std::runtime_error("cannot open " + path);
        }
        exec("PRAGMA foreign_keys = ON");  // as every connection of the program has it
    }
    ~RawDb() { sqlite3_close(db_); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    void exec(const std::string& sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            const std::string text = message != nullptr ? message : "?";
            sqlite3_free(message);
            throw std::runtime_error(sql + ": " + text);
        }
    }

    // Every row, every cell as SQLite's text form.
    Rows rows(const std::string& sql) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sql + ": " + sqlite3_errmsg(db_));
        }
        Rows result;
        int rc = SQLITE_OK;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            std::vector<Cell> row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const auto* text = sqlite3_column_text(stmt, i);
                row.push_back(text == nullptr ? Cell{}
                                              : Cell{reinterpret_cast<const char*>(text)});
            }
            result.push_back(std::move(row));
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) throw std::runtime_error(sql + ": " + sqlite3_errmsg(db_));
        return result;
    }

    // The first cell of the first row.
    Cell scalar(const std::string& sql) {
        const Rows all = rows(sql);
        if (all.empty() || all.front().empty()) throw std::runtime_error(sql + ": no row");
        return all.front().front();
    }

    std::int64_t count(const std::string& table) {
        return std::stoll(scalar("SELECT COUNT(*) FROM " + table).value_or("0"));
    }

private:
    sqlite3* db_ = nullptr;
};

struct TestStore {
    TempDir dir{"vh-db-test-"};
    std::shared_ptr<platform::fake::FakeSecretProtector> protector =
        std::make_shared<platform::fake::FakeSecretProtector>();
    std::shared_ptr<platform::fake::MapEnv> env = std::make_shared<platform::fake::MapEnv>();

    std::string path() const { return (dir / "vorn_halvex_os.db").string(); }

    database::OpenOptions options() const {
        return database::OpenOptions{.secret_protector = protector, .env = env};
    }

    Result<database::Database> try_open() const {
        return database::Database::open(path(), options());
    }

    // Opens the store; a failure throws, which fails the test.
    database::Database open() const {
        auto db = try_open();
        if (!db) throw std::runtime_error("open failed: " + db.error());
        return std::move(db).value();
    }

    RawDb raw() const { return RawDb(path()); }
};

// A test with a freshly opened store and a plain second connection beside it, for planting rows
// the program would never write and for reading what it wrote.
class OpenStoreTest : public ::testing::Test {
protected:
    TestStore store;
    database::Database db = store.open();
    RawDb raw = store.raw();
};

}  // namespace vh::test
