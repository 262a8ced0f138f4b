// The knowledge triples, the display graph and the extraction of one triple from a memory.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "database/db.hpp"
#include "database/store_fixture.hpp"

namespace vh::database {
namespace {

using test::Rows;
using ::testing::ElementsAre;

// The seeded display graph: 4 nodes, 3 edges, no entities.
constexpr std::int64_t kSeedNodes = 4;
constexpr std::int64_t kSeedEdges = 3;

class KnowledgeStore : public test::OpenStoreTest {};

struct Term {
    std::string id;
    std::string name;
    std::string type;
};

struct Triple {
    Term subject;
    std::string relation;
    Term object;
};

TEST(KnowledgeExtraction, FindsOneTripleAndWritesBothViews) {
    struct Case {
        std::string input;
        std::optional<Triple> expected;
    };
    const std::vector<Case> cases = {
        {"My sister likes green tea.",
         Triple{
             {"my_sister", "My sister", "person"}, "likes", {"green_tea", "green tea", "concept"}}},
        {"She works at Acme Corp",
         Triple{{"she", "She", "person"}, "works at", {"acme_corp", "Acme Corp", "person"}}},
        {"She works hard", Triple{{"she", "She", "person"}, "works", {"hard", "hard", "concept"}}},
        {"  Tom  LIVES   in  Berlin.. ",
         Triple{{"tom", "Tom", "person"}, "LIVES in", {"berlin", "Berlin", "person"}}},
        {"The sky is blue and Tom likes tea",
         Triple{{"the_sky", "The sky", "person"},
                "is",
                {"blue_and_tom_likes_tea", "blue and Tom likes tea", "concept"}}},
        {"Émile likes tea",
         Triple{{"émile", "Émile", "person"}, "likes", {"tea", "tea", "concept"}}},
        {"émile likes tea",
         Triple{{"émile", "émile", "entity"}, "likes", {"tea", "tea", "concept"}}},
        {"Anna prefers 100% juice",
         Triple{{"anna", "Anna", "person"}, "prefers", {"100%_juice", "100% juice", "concept"}}},
        {"Is it raining", std::nullopt},
        {"The meeting is", std::nullopt},
        {"It works at", std::nullopt},
        {"Tom likes, tea", std::nullopt},
        {"", std::nullopt},
    };
    test::TestStore store;
    Database db = store.open();
    test::RawDb raw = store.raw();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        // Back to the seeded graph; the cascade takes the new edges with the new nodes.
        raw.exec("DELETE FROM entities; DELETE FROM nodes WHERE rowid > 4");
        ASSERT_EQ(raw.count("edges"), kSeedEdges);
        db.auto_extract_relationships(c.input);

        if (!c.expected) {
            EXPECT_EQ(raw.count("entities"), 0);
            EXPECT_EQ(raw.count("relationships"), 0);
            EXPECT_EQ(raw.count("nodes"), kSeedNodes);
            EXPECT_EQ(raw.count("edges"), kSeedEdges);
            continue;
        }
        const Term& s = c.expected->subject;
        const Term& o = c.expected->object;
        EXPECT_EQ(raw.rows("SELECT id, name, entity_type, description FROM entities"),
                  (Rows{{s.id, s.name, s.type, ""}, {o.id, o.name, o.type, ""}}));
        EXPECT_EQ(raw.rows("SELECT from_entity_id, to_entity_id, relation FROM relationships"),
                  (Rows{{s.id, o.id, c.expected->relation}}));
        EXPECT_EQ(raw.rows("SELECT id, label, node_type, metadata FROM nodes "
                           "ORDER BY rowid LIMIT -1 OFFSET 4"),
                  (Rows{{s.id, s.name, s.type, "{}"}, {o.id, o.name, o.type, "{}"}}));
        EXPECT_EQ(raw.rows("SELECT from_id, to_id, relation, metadata FROM edges "
                           "ORDER BY rowid LIMIT -1 OFFSET 3"),
                  (Rows{{s.id, o.id, c.expected->relation, "{}"}}));
        EXPECT_EQ(raw.count("nodes"), kSeedNodes + 2);
        EXPECT_EQ(raw.count("edges"), kSeedEdges + 1);
    }
}

// Rewriting the user node updates it in place: the seeded edge naming it survives.
TEST_F(KnowledgeStore, RewritingANodeKeepsItsEdgesAndPlace) {
    db.auto_extract_relationships("User is the owner");

    const auto nodes = db.get_nodes();
    ASSERT_TRUE(nodes) << nodes.error();
    ASSERT_EQ(nodes->size(), 5u);  // the_owner is the one new node
    const Node& user = nodes->front();
    EXPECT_EQ(user.id, "user");
    EXPECT_EQ(user.label, "User");
    EXPECT_EQ(user.node_type, "person");
    EXPECT_EQ(user.metadata, "{}");

    const auto edges = db.get_edges();
    ASSERT_TRUE(edges) << edges.error();
    std::vector<std::string> from_user;
    for (const Edge& e : *edges) {
        if (e.from_id == "user") from_user.push_back(e.to_id + " " + e.relation);
    }
    EXPECT_THAT(from_user, ElementsAre("vorn_os Controls", "the_owner is"));
}

TEST_F(KnowledgeStore, ASecondMemoryAboutASubjectAddsItsTriple) {
    db.auto_extract_relationships("My sister likes green tea.");
    db.auto_extract_relationships("My sister loves jazz");

    EXPECT_EQ(raw.rows("SELECT from_entity_id, to_entity_id, relation FROM relationships"),
              (Rows{{"my_sister", "green_tea", "likes"}, {"my_sister", "jazz", "loves"}}));
    EXPECT_EQ(raw.rows("SELECT to_id, relation FROM edges WHERE from_id = 'my_sister'"),
              (Rows{{"green_tea", "likes"}, {"jazz", "loves"}}));
    EXPECT_EQ(raw.count("entities"), 3);
}

TEST_F(KnowledgeStore, UpsertsReplaceFieldsButNotRows) {
    ASSERT_TRUE(db.add_node(Node{"vorn_os", "Vorn", "assistant", R"({"v":2})"}));
    ASSERT_TRUE(db.add_edge(Edge{"vorn_os", "chrome", "Launches", R"({"n":1})"}));
    ASSERT_TRUE(db.add_entity("a", "A", "person", "first"));
    ASSERT_TRUE(db.add_entity("b", "B", "person", ""));
    ASSERT_TRUE(db.add_relationship("a", "b", "knows"));
    ASSERT_TRUE(db.add_relationship("a", "b", "knows"));
    ASSERT_TRUE(db.add_entity("a", "Anna", "concept", "second"));

    const auto nodes = db.get_nodes().value();
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_EQ(nodes[1].id, "vorn_os");
    EXPECT_EQ(nodes[1].label, "Vorn");
    EXPECT_EQ(nodes[1].node_type, "assistant");
    EXPECT_EQ(nodes[1].metadata, R"({"v":2})");
    EXPECT_EQ(nodes[2].metadata, R"({"path":"chrome.exe"})");

    EXPECT_EQ(raw.rows("SELECT from_id, to_id, relation, metadata FROM edges"),
              (Rows{{"user", "vorn_os", "Controls", "{}"},
                    {"vorn_os", "chrome", "Launches", R"({"n":1})"},
                    {"vorn_os", "vscode", "Launches", "{}"}}));
    EXPECT_EQ(raw.rows("SELECT id, name, entity_type, description FROM entities"),
              (Rows{{"a", "Anna", "concept", "second"}, {"b", "B", "person", ""}}));
    EXPECT_EQ(raw.rows("SELECT * FROM relationships"), (Rows{{"a", "b", "knows"}}));
}

TEST_F(KnowledgeStore, QueryMatchesEitherNameLiterally) {
    db.auto_extract_relationships("My sister likes green tea.");
    db.auto_extract_relationships("Tom lives in Berlin");
    db.auto_extract_relationships("Tom likes 100% juice");
    const RelationshipTriple tea{"My sister", "likes", "green tea"};
    const RelationshipTriple berlin{"Tom", "lives in", "Berlin"};
    const RelationshipTriple juice{"Tom", "likes", "100% juice"};

    struct Case {
        std::string name;
        std::vector<RelationshipTriple> expected;
    };
    const std::vector<Case> cases = {
        {"tea", {tea}}, {"TEA", {tea}},    {"tom", {berlin, juice}}, {"%", {juice}},
        {"_", {}},      {"0% j", {juice}}, {"coffee", {}},           {"", {tea, berlin, juice}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = db.query_relationships(c.name);
        ASSERT_TRUE(found) << found.error();
        EXPECT_THAT(*found, ::testing::UnorderedElementsAreArray(c.expected));
    }
}

TEST_F(KnowledgeStore, WritesNamingMissingRowsFailAndWriteNothing) {
    const auto edge = db.add_edge(Edge{"user", "nobody", "knows", "{}"});
    EXPECT_FALSE(edge);
    EXPECT_THAT(edge.error(), ::testing::HasSubstr("FOREIGN KEY constraint failed"));
    EXPECT_EQ(raw.count("edges"), kSeedEdges);

    ASSERT_TRUE(db.add_entity("a", "A", "person", ""));
    const auto relationship = db.add_relationship("a", "nobody", "knows");
    EXPECT_FALSE(relationship);
    EXPECT_THAT(relationship.error(), ::testing::HasSubstr("FOREIGN KEY constraint failed"));
    EXPECT_EQ(raw.count("relationships"), 0);
}

TEST_F(KnowledgeStore, ANullColumnFailsTheWholeListing) {
    raw.exec("INSERT INTO nodes (id, label, node_type, metadata) VALUES ('x', 'X', 't', NULL)");
    raw.exec(
        "INSERT INTO edges (from_id, to_id, relation, metadata) "
        "VALUES ('user', 'x', 'r', NULL)");

    const auto nodes = db.get_nodes();
    ASSERT_FALSE(nodes);
    EXPECT_EQ(nodes.error(), "column metadata: expected text, found NULL");
    const auto edges = db.get_edges();
    ASSERT_FALSE(edges);
    EXPECT_EQ(edges.error(), "column metadata: expected text, found NULL");
}

}  // namespace
}  // namespace vh::database
