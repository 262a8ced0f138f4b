#include "intelligence/knowledge_graph.hpp"

#include <string>
#include <type_traits>

namespace vh::intelligence {
namespace {

constexpr const char* kLockFailed = "Failed to lock database";

// Runs `work` on the locked store; a poisoned lock gives kLockFailed.
template <class Work>
auto with_store(const database::SharedDatabase& db, Work work)
    -> std::invoke_result_t<Work&, database::Database&> {
    auto guard = db->lock();
    if (!guard) return err(kLockFailed);
    return work(guard->get());
}

}  // namespace

Result<void> KnowledgeGraph::add_entity(std::string_view id, std::string_view name,
                                        std::string_view entity_type,
                                        std::string_view metadata) const {
    return with_store(db, [&](database::Database& store) -> Result<void> {
        const database::Node node{std::string(id), std::string(name), std::string(entity_type),
                                  std::string(metadata)};
        if (auto done = store.add_node(node); !done) return done;
        return store.add_entity(id, name, entity_type, "");
    });
}

Result<void> KnowledgeGraph::add_relationship(std::string_view from, std::string_view to,
                                              std::string_view relation) const {
    return with_store(db, [&](database::Database& store) -> Result<void> {
        const database::Edge edge{std::string(from), std::string(to), std::string(relation), "{}"};
        if (auto done = store.add_edge(edge); !done) return done;
        return store.add_relationship(from, to, relation);
    });
}

Result<std::vector<database::RelationshipTriple>> KnowledgeGraph::query_graph(
    std::string_view name) const {
    return with_store(db,
                      [&](database::Database& store) { return store.query_relationships(name); });
}

Result<std::vector<database::Node>> KnowledgeGraph::get_entities() const {
    return with_store(db, [](database::Database& store) { return store.get_nodes(); });
}

Result<std::vector<database::Edge>> KnowledgeGraph::get_relationships() const {
    return with_store(db, [](database::Database& store) { return store.get_edges(); });
}

}  // namespace vh::intelligence
