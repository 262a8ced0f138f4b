#pragma once
// The first few of all memories in rank order, found without scoring every memory.
//
// A memory's score is importance × (1 − decay) × (1 + 0.1 × recall). Decay only lowers it, so
// importance × (1 + 0.1 × recall) bounds it from above; an index keeps every memory in the order
// of that bound (`memories_rank_bound`; a memory whose importance or recall count is not a
// number of the usual sign is placed first, unbounded). The bound leaves out the decay on
// purpose: the hourly sweep rewrites every decay, and an index over it would be rewritten whole.
// A listing scores memories in the bound's order and stops at the first whose bound is below the
// score of the last one it keeps, so a store of 100k memories is listed from a few hundred rows.
// The memories the bound cannot speak for are read on their own: those with recalls pending
// (the row's count is not yet theirs), and, through a partial index (`memories_unbounded`),
// those with a decay below 0 or a content that is not text (the listing then reports it).
// The first `limit` memories in id order are always read as well, so a NaN score among them
// keeps its place as the ranking rules say.

#include <cstddef>
#include <optional>
#include <vector>

#include "core/result.hpp"
#include "database/memory_ranking.hpp"

namespace vh::database {

class Database;

// Creates the two indexes where they are missing (the first open of an older store builds them
// from its rows). Without them the listing still gives the same memories, only slower.
Result<void> ensure_memory_rank_indexes(Database& db);

// The first `limit` of all memories in rank order, with their contents, the pending recall
// counts included; none when a content is not text (the caller's full read reports it).
Result<std::optional<std::vector<MemoryItem>>> first_ranked_memories(Database& db,
                                                                     std::size_t limit);

// Reads the contents of the items, which were ranked without them.
Result<void> fill_contents(Database& db, std::vector<MemoryItem>& items);

}  // namespace vh::database
