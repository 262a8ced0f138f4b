#include "database/memory_functions.hpp"

#include <sqlite3.h>

#include <optional>
#include <utility>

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

thread_local MemoryRankInput* rank_input = nullptr;

void memory_rank_step(sqlite3_context* context, int, sqlite3_value** args) {
    MemoryRankInput* input = rank_input;
    if (input == nullptr || input->first == nullptr || input->recalls == nullptr) {
        sqlite3_result_error(context, "vh_memory_rank: no ranking in scope", -1);
        return;
    }
    if (sqlite3_value_int(args[4]) == 0) {
        input->content_not_text = true;
        return;
    }
    MemoryItem item;
    item.id = sqlite3_value_int64(args[0]);
    std::int64_t recall =
        sqlite3_value_type(args[3]) == SQLITE_INTEGER ? sqlite3_value_int64(args[3]) : 0;
    if (const auto pending = input->recalls->find(item.id); pending != input->recalls->end()) {
        recall = pending->second;
    }
    item.score = memory_score(number(args[1]).value_or(kDefaultImportance),
                              number(args[2]).value_or(0.0), recall);
    input->first->add(std::move(item));
}

void memory_rank_final(sqlite3_context* context) { sqlite3_result_null(context); }

}  // namespace

RankingInto::RankingInto(MemoryRankInput& input) : outer_(std::exchange(rank_input, &input)) {}

RankingInto::~RankingInto() { rank_input = outer_; }

std::string register_memory_functions(sqlite3* db) {
    constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY;
    for (const auto& [name, body] : {std::pair{"vh_memory_decay", &memory_decay},
                                     std::pair{"vh_memory_forgotten", &memory_forgotten}}) {
        if (sqlite3_create_function_v2(db, name, 2, kFlags, nullptr, body, nullptr, nullptr,
                                       nullptr) != SQLITE_OK) {
            return sqlite3_errmsg(db);
        }
    }
    if (sqlite3_create_function_v2(db, "vh_memory_rank", 5, SQLITE_UTF8 | SQLITE_DIRECTONLY,
                                   nullptr, nullptr, &memory_rank_step, &memory_rank_final,
                                   nullptr) != SQLITE_OK) {
        return sqlite3_errmsg(db);
    }
    return {};
}

}  // namespace vh::database
