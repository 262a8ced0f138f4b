#include "fuzz_support.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "diag/diag.hpp"
#include "platform/fake/fake_secret_protector.hpp"
#include "platform/fake/map_env.hpp"

namespace vh::fuzz {

std::pair<std::string_view, std::string_view> split_first_line(std::string_view text) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return {text, {}};
    return {text.substr(0, end), text.substr(end + 1)};
}

void silence_console() {
    diag::set_sink([](diag::Stream, std::string_view) {});
}

database::Database open_scratch_store() {
    database::OpenOptions options;
    options.secret_protector = std::make_shared<platform::fake::FakeSecretProtector>();
    options.env = std::make_shared<platform::fake::MapEnv>();
    auto db = database::Database::open(":memory:", std::move(options));
    if (!db) {
        std::fprintf(stderr, "fuzz: cannot open the scratch store: %s\n", db.error().c_str());
        std::abort();
    }
    return std::move(*db);
}

void empty_memories(database::Database& db) {
    for (const char* sql :
         {"DELETE FROM memories", "DELETE FROM sqlite_sequence WHERE name = 'memories'"}) {
        if (auto done = db.execute(sql); !done) {
            std::fprintf(stderr, "fuzz: %s failed: %s\n", sql, done.error().c_str());
            std::abort();
        }
    }
}

}  // namespace vh::fuzz
