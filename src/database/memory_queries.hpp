#pragma once
// Statements of the memory store that more than one place runs (the store itself and the search
// benchmark, which times the scan without the recall writes).

#include <string_view>

namespace vh::database {

// Memories whose content or any tag contains ?1 (an escaped LIKE pattern), in id order: a scan
// of every memory, which searches shorter than the index can serve use.
inline constexpr std::string_view kSearchMemoriesSql =
    "SELECT DISTINCT m.id, m.content, m.importance_score, m.decay_score, "
    "m.recall_frequency FROM memories m "
    "LEFT JOIN memory_tags t ON m.id = t.memory_id "
    "WHERE m.content LIKE ?1 ESCAPE '\\' OR t.tag LIKE ?1 ESCAPE '\\' "
    "ORDER BY m.id";

// The same memories as kSearchMemoriesSql, the candidates found through the text index by the
// phrase ?2; the LIKE tests decide.
inline constexpr std::string_view kIndexedSearchMemoriesSql =
    "SELECT m.id, m.content, m.importance_score, m.decay_score, m.recall_frequency "
    "FROM memories m "
    "WHERE m.id IN (SELECT rowid FROM memory_text WHERE memory_text MATCH ?2) "
    "AND (m.content LIKE ?1 ESCAPE '\\' OR EXISTS (SELECT 1 FROM memory_tags t "
    "WHERE t.memory_id = m.id AND t.tag LIKE ?1 ESCAPE '\\')) "
    "ORDER BY m.id";

// Every memory, in id order: what kSearchMemoriesSql gives for the empty query.
inline constexpr std::string_view kAllMemoriesSql =
    "SELECT id, content, importance_score, decay_score, recall_frequency FROM memories "
    "ORDER BY id";

}  // namespace vh::database
