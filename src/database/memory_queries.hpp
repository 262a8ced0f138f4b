#pragma once
// Statements of the memory store that more than one place runs (the store itself and the search
// benchmark, which times the scan without the recall writes).
//
// Each finds memories as (id, content, importance_score, decay_score, recall_frequency) rows in
// id order. memory_match_sql puts a source's head and tail around the columns: the whole
// content, or (kContentUnread) NULL for a content that is text and the value itself for one that
// is not, so a caller keeping only the best few can rank without copying every content and still
// fail on a content that is not text, as the whole read does.

#include <string>
#include <string_view>

namespace vh::database {

inline constexpr std::string_view kContentRead = "m.content";
inline constexpr std::string_view kContentUnread =
    "CASE WHEN typeof(m.content) = 'text' THEN NULL ELSE m.content END AS content";

// Memories whose content or any tag contains ?1 (an escaped LIKE pattern): a scan of every
// memory, which searches shorter than the index can serve use.
inline constexpr std::string_view kSearchMemoriesHead = "SELECT DISTINCT ";
inline constexpr std::string_view kSearchMemoriesTail =
    " FROM memories m "
    "LEFT JOIN memory_tags t ON m.id = t.memory_id "
    "WHERE m.content LIKE ?1 ESCAPE '\\' OR t.tag LIKE ?1 ESCAPE '\\' "
    "ORDER BY m.id";

// The same memories, the candidates found through the text index by the phrase ?2; the LIKE
// tests decide.
inline constexpr std::string_view kIndexedSearchMemoriesTail =
    " FROM memories m "
    "WHERE m.id IN (SELECT rowid FROM memory_text WHERE memory_text MATCH ?2) "
    "AND (m.content LIKE ?1 ESCAPE '\\' OR EXISTS (SELECT 1 FROM memory_tags t "
    "WHERE t.memory_id = m.id AND t.tag LIKE ?1 ESCAPE '\\')) "
    "ORDER BY m.id";

// Every memory: what the scan gives for the empty query.
inline constexpr std::string_view kAllMemoriesTail = " FROM memories m ORDER BY m.id";

inline std::string memory_match_sql(std::string_view head, std::string_view content,
                                    std::string_view tail) {
    return std::string(head) + "m.id, " + std::string(content) +
           ", m.importance_score, m.decay_score, m.recall_frequency" + std::string(tail);
}

}  // namespace vh::database
