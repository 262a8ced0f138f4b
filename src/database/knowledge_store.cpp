// The knowledge triples (entities, relationships) and the display graph (nodes, edges).
//
// Writes upsert instead of INSERT OR REPLACE: a replace deletes the old row first, and the
// cascade would then delete every edge or relationship naming it.

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "database/db.hpp"
#include "database/like_pattern.hpp"
#include "database/read_rows.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace vh::database {
namespace {

// Metadata of every node and edge the extraction writes.
constexpr std::string_view kNoMetadata = "{}";

constexpr std::array<std::string_view, 6> kVerbs = {"is",    "prefers", "likes",
                                                    "loves", "works",   "lives"};

struct ExtractedTerm {
    std::string id;
    std::string name;
    std::string type;
};

struct ExtractedTriple {
    ExtractedTerm subject;
    std::string relation;
    ExtractedTerm object;
};

std::string join_words(const std::vector<std::string>& words, std::size_t begin, std::size_t end) {
    std::string joined;
    for (std::size_t i = begin; i < end; ++i) {
        if (i > begin) joined += ' ';
        joined += words[i];
    }
    return joined;
}

bool starts_upper(std::string_view name) {
    if (name.empty()) return false;
    std::size_t pos = 0;
    return text::is_upper(text::next_code_point(name, pos));
}

// The lower-cased name with every space made an underscore.
ExtractedTerm make_term(std::string name, std::string_view lower_type) {
    std::string id = text::to_lower(name);
    std::replace(id.begin(), id.end(), ' ', '_');
    std::string type(starts_upper(name) ? "person" : lower_type);
    return {std::move(id), std::move(name), std::move(type)};
}

bool is_verb(std::string_view lower_word) {
    return std::find(kVerbs.begin(), kVerbs.end(), lower_word) != kVerbs.end();
}

// The first verb word splits the text into subject and object; "works"/"lives" take a
// following "at"/"in" into the relation.
std::optional<ExtractedTriple> find_triple(std::string_view memory) {
    std::string trimmed = text::trim(text::utf8_lossy(memory));
    while (!trimmed.empty() && trimmed.back() == '.') trimmed.pop_back();
    const std::vector<std::string> words = text::split_white(trimmed);

    std::size_t verb = 0;
    std::string verb_lower;
    for (; verb < words.size(); ++verb) {
        verb_lower = text::to_lower(words[verb]);
        if (is_verb(verb_lower)) break;
    }
    if (verb == words.size() || verb == 0 || verb + 1 == words.size()) return std::nullopt;

    std::string relation = words[verb];
    std::size_t object_start = verb + 1;
    if (verb_lower == "works" || verb_lower == "lives") {
        const std::string next = text::to_lower(words[verb + 1]);
        if (next == "at" || next == "in") {
            relation += ' ' + words[verb + 1];
            ++object_start;
        }
    }
    if (object_start >= words.size()) return std::nullopt;

    return ExtractedTriple{make_term(join_words(words, 0, verb), "entity"), std::move(relation),
                           make_term(join_words(words, object_start, words.size()), "concept")};
}

}  // namespace

Result<void> Database::add_node(const Node& node) {
    auto stmt = prepare(
        "INSERT INTO nodes (id, label, node_type, metadata) VALUES (?1, ?2, ?3, ?4) "
        "ON CONFLICT(id) DO UPDATE SET label = excluded.label, "
        "node_type = excluded.node_type, metadata = excluded.metadata");
    if (!stmt) return err(stmt.error());
    return stmt->bind_text(1, node.id)
        .bind_text(2, node.label)
        .bind_text(3, node.node_type)
        .bind_text(4, node.metadata)
        .run();
}

Result<void> Database::add_edge(const Edge& edge) {
    auto stmt = prepare(
        "INSERT INTO edges (from_id, to_id, relation, metadata) VALUES (?1, ?2, ?3, ?4) "
        "ON CONFLICT(from_id, to_id, relation) DO UPDATE SET metadata = excluded.metadata");
    if (!stmt) return err(stmt.error());
    return stmt->bind_text(1, edge.from_id)
        .bind_text(2, edge.to_id)
        .bind_text(3, edge.relation)
        .bind_text(4, edge.metadata)
        .run();
}

Result<std::vector<Node>> Database::get_nodes() {
    auto stmt = prepare("SELECT id, label, node_type, metadata FROM nodes");
    if (!stmt) return err(stmt.error());
    return read_rows(*stmt, [](RowReader& row) {
        return Node{row.text(0), row.text(1), row.text(2), row.text(3)};
    });
}

Result<std::vector<Edge>> Database::get_edges() {
    auto stmt = prepare("SELECT from_id, to_id, relation, metadata FROM edges");
    if (!stmt) return err(stmt.error());
    return read_rows(*stmt, [](RowReader& row) {
        return Edge{row.text(0), row.text(1), row.text(2), row.text(3)};
    });
}

Result<void> Database::add_entity(std::string_view id, std::string_view name,
                                  std::string_view entity_type, std::string_view description) {
    auto stmt = prepare(
        "INSERT INTO entities (id, name, entity_type, description) VALUES (?1, ?2, ?3, ?4) "
        "ON CONFLICT(id) DO UPDATE SET name = excluded.name, "
        "entity_type = excluded.entity_type, description = excluded.description");
    if (!stmt) return err(stmt.error());
    return stmt->bind_text(1, id)
        .bind_text(2, name)
        .bind_text(3, entity_type)
        .bind_text(4, description)
        .run();
}

Result<void> Database::add_relationship(std::string_view from_entity_id,
                                        std::string_view to_entity_id, std::string_view relation) {
    auto stmt = prepare(
        "INSERT INTO relationships (from_entity_id, to_entity_id, relation) VALUES (?1, ?2, ?3) "
        "ON CONFLICT(from_entity_id, to_entity_id, relation) DO NOTHING");
    if (!stmt) return err(stmt.error());
    return stmt->bind_text(1, from_entity_id)
        .bind_text(2, to_entity_id)
        .bind_text(3, relation)
        .run();
}

Result<std::vector<RelationshipTriple>> Database::query_relationships(std::string_view name) {
    auto stmt = prepare(
        "SELECT e1.name, r.relation, e2.name FROM relationships r "
        "JOIN entities e1 ON r.from_entity_id = e1.id "
        "JOIN entities e2 ON r.to_entity_id = e2.id "
        "WHERE e1.name LIKE ?1 ESCAPE '\\' OR e2.name LIKE ?1 ESCAPE '\\'");
    if (!stmt) return err(stmt.error());
    stmt->bind_text(1, like_contains(name));
    return read_rows(*stmt, [](RowReader& row) {
        return RelationshipTriple{row.text(0), row.text(1), row.text(2)};
    });
}

void Database::auto_extract_relationships(std::string_view text) {
    const auto triple = find_triple(text);
    if (!triple) return;
    const ExtractedTerm& s = triple->subject;
    const ExtractedTerm& o = triple->object;
    // Each write stands on its own: a failure of one never stops the others.
    (void)add_entity(s.id, s.name, s.type, "");
    (void)add_entity(o.id, o.name, o.type, "");
    (void)add_relationship(s.id, o.id, triple->relation);
    (void)add_node(Node{s.id, s.name, s.type, std::string(kNoMetadata)});
    (void)add_node(Node{o.id, o.name, o.type, std::string(kNoMetadata)});
    (void)add_edge(Edge{s.id, o.id, triple->relation, std::string(kNoMetadata)});
}

}  // namespace vh::database
