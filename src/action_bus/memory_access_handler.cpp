#include "action_bus/memory_access_handler.hpp"

#include <algorithm>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "action_bus/handler_text.hpp"
#include "core/json.hpp"
#include "intelligence/developer_engine.hpp"
#include "intelligence/task_memory.hpp"
#include "settings.hpp"
#include "text/same_sentence.hpp"
#include "text/unicode.hpp"

namespace vh::action_bus {
namespace {

using database::Database;

constexpr double kStoredImportance = 0.5;

std::optional<std::string> optional_arg(const ActionRequest& request, std::string_view key) {
    const auto found = request.args.find(std::string(key));
    if (found == request.args.end()) return std::nullopt;
    return found->second;
}

// The argument's value; absent reads as empty.
std::string arg(const ActionRequest& request, std::string_view key) {
    return optional_arg(request, key).value_or("");
}

// The first key's value whenever it is present, else the second's; neither reads as empty.
std::string either(const ActionRequest& request, std::string_view first, std::string_view second) {
    return first_present(request.args, first, second).value_or("");
}

// Runs the step on the locked store; a poisoned lock answers "Failed to lock database".
ActionResponse with_store(Guarded<Database>& store,
                          const std::function<ActionResponse(Database&)>& step) {
    auto db = store.lock();
    if (!db) return ActionResponse::failed("Failed to lock database");
    return step(**db);
}

ActionResponse done_or(const Result<void>& outcome, std::string success, std::string_view failure) {
    if (!outcome) return ActionResponse::failed(std::string(failure) + outcome.error());
    return ActionResponse::succeeded(std::move(success));
}

ActionResponse read_setting(Database& db, const ActionRequest& request) {
    const std::string key = arg(request, "key");
    auto value = db.get_setting(key);
    if (!value) return ActionResponse::failed("Database error: " + value.error());
    if (!*value) return ActionResponse::failed("Setting '" + key + "' not found");
    if (key == "groq_api_key") {
        return ActionResponse::succeeded(std::string(settings::MASKED_API_KEY));
    }
    return ActionResponse::succeeded(std::move(**value));
}

ActionResponse store_memory(Database& db, const ActionRequest& request) {
    // Nothing to remember stores nothing: an empty memory would only clutter every listing.
    if (text::trim(arg(request, "content")).empty()) {
        return ActionResponse::failed(std::string(kNothingToRemember));
    }
    auto id = db.store_memory_autonomous(arg(request, "content"),
                                         split_tags(optional_arg(request, "tags")),
                                         kStoredImportance);
    if (!id) return ActionResponse::failed("Failed to store memory: " + id.error());
    return ActionResponse::succeeded("Memory stored successfully with ID: " + std::to_string(*id));
}

ActionResponse search_memories(Database& db, const ActionRequest& request) {
    auto found = db.search_memories(arg(request, "query"));
    if (!found) return ActionResponse::failed("Failed to search memories: " + found.error());
    return ActionResponse::succeeded(dump_compact(Json(*found)));
}

ActionResponse query_relationships(Database& db, const std::string& name) {
    auto triples = db.query_relationships(name);
    if (!triples) {
        return ActionResponse::failed("Failed to query relationships: " + triples.error());
    }
    Json rows = Json::array();
    for (const auto& triple : *triples) {
        rows.push_back(Json::array({triple.subject, triple.relation, triple.object}));
    }
    return ActionResponse::succeeded(dump_compact(rows));
}

// Adds the sentence unless one already said reads the same (case, spacing and final
// punctuation aside).
void add_unsaid(std::vector<std::string>& sentences, std::string sentence) {
    const bool said = std::any_of(sentences.begin(), sentences.end(), [&](const std::string& s) {
        return text::same_sentence(s, sentence);
    });
    if (!said) sentences.push_back(std::move(sentence));
}

// Relationship sentences, then memories, each said once, joined by one blank. Store errors of
// either lookup add nothing.
ActionResponse query_memory(Database& db, const std::string& query) {
    std::vector<std::string> sentences;
    if (auto triples = db.query_relationships(query)) {
        for (const auto& t : *triples) {
            add_unsaid(sentences, t.subject + " " + t.relation + " " + t.object + ".");
        }
    }
    if (auto memories = db.search_memories(query)) {
        for (auto& memory : *memories) add_unsaid(sentences, std::move(memory));
    }
    if (sentences.empty()) {
        return ActionResponse::succeeded("I don't remember anything about '" + query + "'.");
    }
    std::string joined = sentences.front();
    for (std::size_t i = 1; i < sentences.size(); ++i) joined += " " + sentences[i];
    return ActionResponse::succeeded(std::move(joined));
}

// The verbs that parse an id before they touch the store.
ActionResponse with_memory_id(Guarded<Database>& store, const ActionRequest& request,
                              const std::function<ActionResponse(Database&, std::int64_t)>& step) {
    const auto id = parse_memory_id(arg(request, "id"));
    if (!id) return ActionResponse::failed("Invalid memory ID");
    return with_store(store, [&](Database& db) { return step(db, *id); });
}

}  // namespace

MemoryAccessHandler::MemoryAccessHandler(database::SharedDatabase db,
                                         SharedConversation conversation,
                                         CategoryServices executors,
                                         std::string default_project_folder)
    : db_(std::move(db)),
      conversation_(std::move(conversation)),
      executors_(std::move(executors)),
      default_folder_(std::move(default_project_folder)) {}

HandlerResult MemoryAccessHandler::execute(const ActionRequest& request,
                                           shell::AppHandle& /*app*/) {
    return HandlerResult::ready(run(request));
}

ActionResponse MemoryAccessHandler::run(const ActionRequest& request) const {
    const std::string& verb = request.action_id;
    Guarded<Database>& store = *db_;
    if (verb == "read_setting") {
        return with_store(store, [&](Database& db) { return read_setting(db, request); });
    }
    if (verb == "store_memory") {
        return with_store(store, [&](Database& db) { return store_memory(db, request); });
    }
    if (verb == "search_memories") {
        return with_store(store, [&](Database& db) { return search_memories(db, request); });
    }
    if (verb == "update_memory") {
        return with_memory_id(store, request, [&](Database& db, std::int64_t id) {
            return done_or(db.update_memory(id, arg(request, "content")),
                           "Memory updated successfully", "Failed to update memory: ");
        });
    }
    if (verb == "forget_memory") {
        return with_memory_id(store, request, [](Database& db, std::int64_t id) {
            return done_or(db.forget_memory(id), "Memory deleted successfully",
                           "Failed to forget memory: ");
        });
    }
    if (verb == "query_relationships") {
        const std::string name = either(request, "entity_name", "name");
        return with_store(store, [&](Database& db) { return query_relationships(db, name); });
    }
    if (verb == "query_memory") {
        const std::string query = arg(request, "query");
        return with_store(store, [&](Database& db) { return query_memory(db, query); });
    }
    if (verb == "add_entity") {
        return with_store(store, [&](Database& db) {
            return done_or(db.add_entity(arg(request, "id"), arg(request, "name"),
                                         arg(request, "entity_type"),
                                         arg(request, "description")),
                           "Entity added successfully", "Failed to add entity: ");
        });
    }
    if (verb == "add_relationship") {
        const std::string from = either(request, "from_id", "from_entity_id");
        const std::string to = either(request, "to_id", "to_entity_id");
        const std::string relation = arg(request, "relation");
        return with_store(store, [&](Database& db) {
            return done_or(db.add_relationship(from, to, relation),
                           "Relationship added successfully", "Failed to add relationship: ");
        });
    }
    if (verb == "search_codebase") return search_codebase(request);
    if (verb == "recall_build_fix") {
        const std::string query = either(request, "query", "prompt");
        if (query.empty()) {
            return ActionResponse::failed("Missing query argument for recall_build_fix");
        }
        return with_store(store, [&](Database& db) {
            auto answer = intelligence::task_memory::recall_build_fix(db, query);
            return answer ? ActionResponse::succeeded(std::move(*answer))
                          : ActionResponse::failed(answer.error());
        });
    }
    return ActionBus::execute_legacy_fallback_static(request, executors_);
}

ActionResponse MemoryAccessHandler::search_codebase(const ActionRequest& request) const {
    const std::string query = either(request, "query", "prompt");
    if (query.empty()) {
        return ActionResponse::failed("Missing query argument for search_codebase");
    }
    std::optional<std::string> active;
    if (auto context = conversation_->lock()) active = (*context)->active_folder;
    const std::string& folder = active && !active->empty() ? *active : default_folder_;
    return ActionResponse::succeeded(
        intelligence::developer_engine::DeveloperEngine{}.search_symbols(folder, query));
}

}  // namespace vh::action_bus
