#include "database/memory_functions.hpp"

#include <sqlite3.h>

#include <optional>

#include "database/memory_ranking.hpp"

namespace vh::database {
namespace {

std::optional<double> number(sqlite3_value* value) {
    const int type = sqlite3_value_type(value);
    if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return std::nullopt;
    return sqlite3_value_double(value);
}

double decay_of(sqlite3_value** args) {
    return decay_for(number(args[0]), number(args[1]).value_or(0.0));
}

void memory_decay(sqlite3_context* context, int, sqlite3_value** args) {
    sqlite3_result_double(context, decay_of(args));
}

void memory_forgotten(sqlite3_context* context, int, sqlite3_value** args) {
    sqlite3_result_int(context, is_due_for_deletion(decay_of(args)) ? 1 : 0);
}

}  // namespace

std::string register_memory_functions(sqlite3* db) {
    constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY;
    for (const auto& [name, body] : {std::pair{"vh_memory_decay", &memory_decay},
                                     std::pair{"vh_memory_forgotten", &memory_forgotten}}) {
        if (sqlite3_create_function_v2(db, name, 2, kFlags, nullptr, body, nullptr, nullptr,
                                       nullptr) != SQLITE_OK) {
            return sqlite3_errmsg(db);
        }
    }
    return {};
}

}  // namespace vh::database
