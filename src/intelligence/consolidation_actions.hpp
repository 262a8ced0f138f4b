#pragma once
// The actions a consolidation answer asks for, and their application to the store. Only the ids
// that were listed to the model may be merged or deleted: an answer naming any other id (a
// made-up one, or one from a list of another time) must not touch that memory.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/result.hpp"
#include "database/db.hpp"

namespace vh::intelligence {

struct ConsolidationAction {
    // Skip: an element that asks for nothing usable (another action name, a MERGE without ids
    // or content, a DELETE without an id array); it is kept only for its ignored ids.
    enum class Kind { Merge, Delete, Skip };

    Kind kind = Kind::Skip;
    std::vector<std::int64_t> ids;          // listed ids, in answer order
    std::vector<std::int64_t> ignored_ids;  // integer ids outside the list, in answer order
    std::string new_content;                // MERGE only
    double importance = 0.5;                // MERGE only, as given (the store clamps it)

    friend bool operator==(const ConsolidationAction&, const ConsolidationAction&) = default;
};

namespace memory_engine {

// One action per element of the array, in order. "action" must be exactly "MERGE" or "DELETE".
// Ids are the elements of "ids" that are JSON integers within the signed 64-bit range; reals,
// strings and larger numbers are left out without a word, integers outside `listed` go to
// ignored_ids. A MERGE needs ids and a non-empty string "new_content"; its "importance" is
// read when it is a number, else 0.5.
std::vector<ConsolidationAction> parse_consolidation_actions(const Json& actions,
                                                             const std::set<std::int64_t>& listed);

// Applies the actions in order on a locked store, printing one line per ignored id, deletion
// and merge. A deletion's failure is ignored, and a vanished memory makes it a no-op. A merge
// stores the new memory (tags "preference" and "consolidated") and deletes the merged ones in
// one transaction, so a failing store keeps them; that failure ends the run with its error,
// earlier actions staying applied and later ones not applied.
Result<void> apply_consolidation_actions(database::Database& db,
                                         const std::vector<ConsolidationAction>& actions);

}  // namespace memory_engine
}  // namespace vh::intelligence
