#pragma once
// Statements of the memory store that more than one place runs (the store itself and the search
// benchmark, which times the scan without the recall writes).
//
// Each finds memories as (id, content, importance_score, decay_score, recall_frequency) rows in
// id order, the recall count with the memory's pending recalls (memory_recalls.hpp).
// memory_match_sql puts a source's head and tail around the columns: the whole content, or
// (kContentUnread) NULL for a content that is text and the value itself for one that is not, so
// a caller keeping only the best few can rank without copying every content and still fail on a
// content that is not text, as the whole read does.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "database/memory_ranking.hpp"
#include "database/memory_recalls.hpp"
#include "database/statement.hpp"

namespace vh::database {

inline constexpr std::string_view kContentRead = "m.content";
inline constexpr std::string_view kContentUnread =
    "CASE WHEN typeof(m.content) = 'text' THEN NULL ELSE m.content END AS content";

// Memories whose content or any tag contains ?1 (an escaped LIKE pattern): a scan of every
// memory, which searches shorter than the index can serve use.
inline constexpr std::string_view kSearchMemoriesHead = "SELECT DISTINCT ";
inline constexpr std::string_view kSearchMemoriesTail =
    " LEFT JOIN memory_tags t ON m.id = t.memory_id "
    "WHERE m.content LIKE ?1 ESCAPE '\\' OR t.tag LIKE ?1 ESCAPE '\\' "
    "ORDER BY m.id";

// The same memories, the candidates found through the text index by the phrase ?2; the LIKE
// tests decide.
inline constexpr std::string_view kIndexedSearchMemoriesTail =
    " WHERE m.id IN (SELECT rowid FROM memory_text WHERE memory_text MATCH ?2) "
    "AND (m.content LIKE ?1 ESCAPE '\\' OR EXISTS (SELECT 1 FROM memory_tags t "
    "WHERE t.memory_id = m.id AND t.tag LIKE ?1 ESCAPE '\\')) "
    "ORDER BY m.id";

// Every memory: what the scan gives for the empty query.
inline constexpr std::string_view kAllMemoriesTail = " ORDER BY m.id";

inline std::string memory_match_sql(std::string_view head, std::string_view content,
                                    std::string_view tail) {
    return std::string(head) + "m.id, " + std::string(content) +
           ", m.importance_score, m.decay_score, " + std::string(kRecallCountSql) +
           " FROM memories m" + std::string(kPendingRecallJoin) + std::string(tail);
}

// The score of the current row from its importance, decay and recall count, the columns from
// `importance_column` on, by the reading rules (an importance or decay that is not a number reads
// as 0.5 or 0.0, a recall count that is not an integer as 0).
inline double row_score(const Statement& row, int importance_column) {
    return memory_score(row.read_real_or(importance_column, kDefaultImportance),
                        row.read_real_or(importance_column + 1, 0.0),
                        row.read_i64(importance_column + 2).value_or(0));
}

// The ids as a JSON array, for the statements taking a set of memories through json_each.
inline std::string json_id_array(const std::vector<std::int64_t>& ids) {
    std::string array = "[";
    for (const auto id : ids) {
        if (array.size() > 1) array += ',';
        array += std::to_string(id);
    }
    array += ']';
    return array;
}

}  // namespace vh::database
