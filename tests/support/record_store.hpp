#pragma once
// A fresh store in a private temporary folder for tests of the record queries: the fake secret
// protector and an empty environment unless the test gives others. Statements the test runs
// directly (to plant rows the program would never write) stop the test with an exception when
// they fail, which the test framework reports as a failure.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "database/db.hpp"
#include "platform/fake/fake_secret_protector.hpp"
#include "platform/fake/map_env.hpp"
#include "support/temp_dir.hpp"

namespace vh::test {

class RecordStore {
public:
    explicit RecordStore(std::shared_ptr<platform::SecretProtector> protector =
                             std::make_shared<platform::fake::FakeSecretProtector>(),
                         std::shared_ptr<const platform::Env> env =
                             std::make_shared<platform::fake::MapEnv>())
        : db_(open(dir_ / "vorn_halvex_os.db", std::move(protector), std::move(env))) {}

    database::Database& db() { return db_; }
    const TempDir& dir() const { return dir_; }

    // Runs a statement without parameters.
    void sql(std::string_view statement) {
        if (auto done = db_.execute(statement); !done) {
            throw std::runtime_error(std::string(statement) + ": " + done.error());
        }
    }

    // The first column of the first row, which must be an integer (a count, usually).
    std::int64_t integer(std::string_view query) {
        auto stmt = db_.prepare(query);
        if (!stmt) throw std::runtime_error(stmt.error());
        auto row = stmt->step();
        if (!row || !*row) throw std::runtime_error(std::string(query) + ": no row");
        auto value = stmt->read_i64(0);
        if (!value) throw std::runtime_error(value.error());
        return *value;
    }

private:
    static database::Database open(const std::filesystem::path& file,
                                   std::shared_ptr<platform::SecretProtector> protector,
                                   std::shared_ptr<const platform::Env> env) {
        auto db = database::Database::open(
            file.string(), database::OpenOptions{std::move(protector), std::move(env)});
        if (!db) throw std::runtime_error("cannot open the test store: " + db.error());
        return std::move(db).value();
    }

    TempDir dir_;
    database::Database db_;
};

}  // namespace vh::test
