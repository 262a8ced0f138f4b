#include "intelligence/consolidation_actions.hpp"

#include <limits>
#include <string_view>

#include "diag/diag.hpp"

namespace vh::intelligence::memory_engine {
namespace {

// The element as a signed 64-bit id, when it is a JSON integer in that range. nlohmann reads
// a non-negative integer as unsigned, so those are accepted up to INT64_MAX.
std::optional<std::int64_t> id_of(const Json& element) {
    if (element.is_number_integer() && !element.is_number_unsigned()) {
        return element.get<std::int64_t>();
    }
    if (element.is_number_unsigned()) {
        const auto value = element.get<std::uint64_t>();
        if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return static_cast<std::int64_t>(value);
        }
    }
    return std::nullopt;
}

void read_ids(const Json& ids, const std::set<std::int64_t>& listed, ConsolidationAction& action) {
    for (const Json& element : ids) {
        const auto id = id_of(element);
        if (!id) continue;
        (listed.contains(*id) ? action.ids : action.ignored_ids).push_back(*id);
    }
}

ConsolidationAction parse_action(const Json& element, const std::set<std::int64_t>& listed) {
    ConsolidationAction action;
    if (!element.is_object()) return action;
    const auto name = element.find("action");
    if (name == element.end() || (*name != "DELETE" && *name != "MERGE")) return action;
    const auto ids = element.find("ids");
    const bool has_ids = ids != element.end() && ids->is_array();
    if (has_ids) read_ids(*ids, listed, action);

    if (*name == "DELETE") {
        if (has_ids) action.kind = ConsolidationAction::Kind::Delete;
    } else if (*name == "MERGE") {
        if (const auto content = element.find("new_content");
            content != element.end() && content->is_string()) {
            action.new_content = content->get<std::string>();
        }
        if (const auto importance = element.find("importance");
            importance != element.end() && importance->is_number()) {
            action.importance = importance->get<double>();
        }
        if (!action.ids.empty() && !action.new_content.empty()) {
            action.kind = ConsolidationAction::Kind::Merge;
        }
    }
    return action;
}

std::string id_list(const std::vector<std::int64_t>& ids) {
    std::string out = "[";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0) out += ", ";
        out += std::to_string(ids[i]);
    }
    return out + "]";
}

// The merged memories go only once the new one is stored, inside one transaction, so a
// refused store leaves them in place.
Result<void> merge(database::Database& db, const ConsolidationAction& action) {
    auto tx = database::Transaction::begin(db);
    if (!tx) return err(tx.error());
    auto stored = db.store_memory_autonomous(action.new_content, {"preference", "consolidated"},
                                             action.importance);
    if (!stored) return err(stored.error());
    for (const std::int64_t id : action.ids) (void)db.forget_memory(id);
    if (auto committed = tx->commit(); !committed) return committed;
    diag::out("MemoryEngine: Consolidated memory IDs " + id_list(action.ids) + " into '" +
              action.new_content + "'");
    return ok();
}

}  // namespace

std::vector<ConsolidationAction> parse_consolidation_actions(const Json& actions,
                                                             const std::set<std::int64_t>& listed) {
    std::vector<ConsolidationAction> parsed;
    if (!actions.is_array()) return parsed;
    for (const Json& element : actions) parsed.push_back(parse_action(element, listed));
    return parsed;
}

Result<void> apply_consolidation_actions(database::Database& db,
                                         const std::vector<ConsolidationAction>& actions) {
    for (const ConsolidationAction& action : actions) {
        for (const std::int64_t id : action.ignored_ids) {
            diag::out("MemoryEngine: Ignored memory ID " + std::to_string(id) +
                      " (not in the list sent to the model)");
        }
        switch (action.kind) {
            case ConsolidationAction::Kind::Delete:
                for (const std::int64_t id : action.ids) {
                    (void)db.forget_memory(id);
                    diag::out("MemoryEngine: Deleted redundant memory ID " + std::to_string(id));
                }
                break;
            case ConsolidationAction::Kind::Merge:
                if (auto merged = merge(db, action); !merged) return merged;
                break;
            case ConsolidationAction::Kind::Skip:
                break;
        }
    }
    return ok();
}

}  // namespace vh::intelligence::memory_engine
