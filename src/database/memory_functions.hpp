#pragma once
// SQL functions of the memory store, so the decay sweep runs as set-based statements with the
// one definition of decay in memory_ranking:
//   vh_memory_decay(importance, hours)     the decay after `hours` without recall;
//   vh_memory_forgotten(importance, hours) 1 when that decay puts the memory past the deletion
//                                          bound, else 0.
//   vh_memory_rank(id, importance, decay, recall, content_is_text)
//                                          an aggregate handing each row, scored, to the
//                                          MemoryRankInput of the RankingInto in scope on this
//                                          thread, so a listing of the first few ranks inside
//                                          one step instead of returning every row to C++.
// An importance that is not a number (NULL, text) reads as unreadable, hours that are not a
// number as 0, as the sweep has always read its rows.

#include <cstdint>
#include <string>
#include <unordered_map>

#include "database/memory_ranking.hpp"

struct sqlite3;

namespace vh::database {

// What vh_memory_rank hands the rows to. Each row is scored by the search's reading rules (an
// importance or decay that is not a number reads as 0.5 or 0.0, a recall count that is not an
// integer as 0), with the count in `recalls` instead of the row's for the memories found there,
// and added to `first` in the order the rows come. A content that is not text is only noted.
struct MemoryRankInput {
    FirstRanked* first = nullptr;
    const std::unordered_map<std::int64_t, std::int64_t>* recalls = nullptr;
    bool content_not_text = false;
};

// Hands the rows vh_memory_rank sees on this thread to `input` while it lives (the connection is
// used by one thread at a time, and the aggregate runs inside the step of that thread).
class RankingInto {
public:
    explicit RankingInto(MemoryRankInput& input);
    ~RankingInto();
    RankingInto(const RankingInto&) = delete;
    RankingInto& operator=(const RankingInto&) = delete;

private:
    MemoryRankInput* outer_;
};

// The SQLite error text when a function cannot be registered, else empty.
std::string register_memory_functions(sqlite3* db);

}  // namespace vh::database
