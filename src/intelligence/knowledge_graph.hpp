#pragma once
// The knowledge graph seen from a holder of the shared store: each operation takes the store's
// lock, and writes reach both the display graph and the knowledge triples.

#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "database/db.hpp"

namespace vh::intelligence {

// Errors: "Failed to lock database" for a poisoned lock, otherwise SQLite's message.
struct KnowledgeGraph {
    database::SharedDatabase db;

    // The node (id, name, type, metadata), then the entity with an empty description; a
    // failing node write skips the entity.
    Result<void> add_entity(std::string_view id, std::string_view name,
                            std::string_view entity_type, std::string_view metadata) const;
    // The edge with metadata "{}", then the relationship; a failing edge write skips the
    // relationship.
    Result<void> add_relationship(std::string_view from, std::string_view to,
                                  std::string_view relation) const;
    Result<std::vector<database::RelationshipTriple>> query_graph(std::string_view name) const;
    // The display-graph nodes and edges (not the entities table).
    Result<std::vector<database::Node>> get_entities() const;
    Result<std::vector<database::Edge>> get_relationships() const;
};

}  // namespace vh::intelligence
