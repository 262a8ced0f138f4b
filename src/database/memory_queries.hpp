#pragma once
// Statements of the memory store that more than one place runs (the store itself and the search
// benchmark, which times the scan without the recall writes).

#include <string_view>

namespace vh::database {

// Memories whose content or any tag contains ?1 (an escaped LIKE pattern), in id order.
inline constexpr std::string_view kSearchMemoriesSql =
    "SELECT DISTINCT m.id, m.content, m.importance_score, m.decay_score, "
    "m.recall_frequency FROM memories m "
    "LEFT JOIN memory_tags t ON m.id = t.memory_id "
    "WHERE m.content LIKE ?1 ESCAPE '\\' OR t.tag LIKE ?1 ESCAPE '\\' "
    "ORDER BY m.id";

}  // namespace vh::database
