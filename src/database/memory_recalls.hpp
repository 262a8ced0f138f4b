#pragma once
// Recalls counted by searches and not yet written into their memories' rows.
//
// A search counts each hit as recalled: its recall_frequency goes up by one and last_recalled_at
// becomes the search's time. Rewriting every hit's row costs a page per hit (a memory's row sits
// on its own page among thousands), so a search with many hits instead adds them to the narrow
// `memory_recalls` table (one row per memory: the recalls pending and the latest time; removed
// with its memory), a few pages for a thousand hits. The pending recalls are folded into
// `memories` later in one statement, and every reader of the recall count adds the pending count
// in (pending_recall_sql), so each reads exactly the value the row holds after the fold.
//
// Searches with few hits (a row written at once costs no more than a pending one) and with very
// many (folding them would cost as much as writing them) write the rows at once, as always.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/result.hpp"

namespace vh::database {

class Database;

// Searches with more hits than this and at most kMostPendingRecalls hits leave their recalls
// pending.
inline constexpr std::size_t kRecallsWrittenAtOnce = 16;
// More memories with recalls pending than this are folded at once.
inline constexpr std::size_t kMostPendingRecalls = 4096;

// The table, for the schema.
inline constexpr std::string_view kCreateMemoryRecalls =
    "CREATE TABLE IF NOT EXISTS memory_recalls ("
    " memory_id INTEGER PRIMARY KEY REFERENCES memories(id) ON DELETE CASCADE,"
    " pending INTEGER NOT NULL, recalled_at DATETIME NOT NULL)";

// The join a reader of memories `m` adds to reach their pending recalls as `r`, and the recall
// count of `m` with them: the row's value after the fold.
inline constexpr std::string_view kPendingRecallJoin =
    " LEFT JOIN memory_recalls r ON r.memory_id = m.id";
inline constexpr std::string_view kRecallCountSql =
    "CASE WHEN r.pending IS NULL THEN m.recall_frequency"
    " ELSE m.recall_frequency + r.pending END";

// Counts each memory of `ids` as recalled now: pending when there are more than
// kRecallsWrittenAtOnce and at most kMostPendingRecalls, else in the rows at once. A row that
// refuses the write is skipped; the others still count.
void count_recalls(Database& db, const std::vector<std::int64_t>& ids);

// The recall count of each memory with recalls pending, as its row will hold it after the fold
// and read by the search's rule (a count that is not an integer reads as 0).
Result<std::unordered_map<std::int64_t, std::int64_t>> pending_recall_counts(Database& db);

// Writes every pending recall into its memory's row, in one transaction, and empties the table.
// When the set-based write fails (a row refuses it), each memory is written on its own and a
// failing one loses its pending recalls, as it would have lost them written at once.
Result<void> fold_pending_recalls(Database& db);

}  // namespace vh::database
