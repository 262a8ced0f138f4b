// The knowledge graph over the shared, locked store.

#include "intelligence/knowledge_graph.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "database/store_fixture.hpp"

namespace vh::intelligence {
namespace {

using test::Rows;

class KnowledgeGraphTest : public ::testing::Test {
protected:
    test::TestStore store;
    database::SharedDatabase db = std::make_shared<Guarded<database::Database>>(store.open());
    KnowledgeGraph graph{db};
    test::RawDb raw = store.raw();
};

TEST_F(KnowledgeGraphTest, EntitiesAreTheSeededNodesOnAFreshStore) {
    const auto nodes = graph.get_entities();
    ASSERT_TRUE(nodes) << nodes.error();
    std::vector<std::string> ids;
    for (const auto& node : *nodes) ids.push_back(node.id);
    EXPECT_THAT(ids, ::testing::ElementsAre("user", "vorn_os", "chrome", "vscode"));
    EXPECT_EQ(raw.count("entities"), 0);

    const auto edges = graph.get_relationships();
    ASSERT_TRUE(edges) << edges.error();
    EXPECT_EQ(edges->size(), 3u);
}

TEST_F(KnowledgeGraphTest, WritesReachTheGraphAndTheTriples) {
    ASSERT_TRUE(graph.add_entity("tom", "Tom", "person", R"({"k":1})"));
    ASSERT_TRUE(graph.add_entity("tea", "tea", "concept", "{}"));
    ASSERT_TRUE(graph.add_relationship("tom", "tea", "likes"));

    EXPECT_EQ(raw.rows("SELECT label, node_type, metadata FROM nodes WHERE id = 'tom'"),
              (Rows{{"Tom", "person", R"({"k":1})"}}));
    EXPECT_EQ(raw.rows("SELECT id, name, entity_type, description FROM entities"),
              (Rows{{"tom", "Tom", "person", ""}, {"tea", "tea", "concept", ""}}));
    EXPECT_EQ(raw.rows("SELECT metadata FROM edges WHERE from_id = 'tom' AND to_id = 'tea'"),
              (Rows{{"{}"}}));

    const auto found = graph.query_graph("TOM");
    ASSERT_TRUE(found) << found.error();
    EXPECT_THAT(*found,
                ::testing::ElementsAre(database::RelationshipTriple{"Tom", "likes", "tea"}));
}

// The edge goes first: when it fails, the relationship is not tried.
TEST_F(KnowledgeGraphTest, AFailingFirstWriteSkipsTheSecond) {
    ASSERT_TRUE(db->lock()->get().add_entity("a", "A", "person", ""));
    ASSERT_TRUE(db->lock()->get().add_entity("b", "B", "person", ""));

    const auto linked = graph.add_relationship("a", "b", "knows");
    ASSERT_FALSE(linked);
    EXPECT_THAT(linked.error(), ::testing::HasSubstr("FOREIGN KEY constraint failed"));
    EXPECT_EQ(raw.count("relationships"), 0);

    raw.exec("CREATE TRIGGER no_nodes BEFORE INSERT ON nodes BEGIN SELECT RAISE(ABORT, 'no'); END");
    const auto added = graph.add_entity("c", "C", "person", "{}");
    ASSERT_FALSE(added);
    EXPECT_EQ(added.error(), "no");
    EXPECT_EQ(raw.count("entities"), 2);
}

TEST_F(KnowledgeGraphTest, APoisonedLockFailsEveryOperation) {
    db->poison_for_test();
    const std::string expected = "Failed to lock database";
    EXPECT_EQ(graph.add_entity("x", "X", "person", "{}").error(), expected);
    EXPECT_EQ(graph.add_relationship("user", "vorn_os", "r").error(), expected);
    EXPECT_EQ(graph.query_graph("").error(), expected);
    EXPECT_EQ(graph.get_entities().error(), expected);
    EXPECT_EQ(graph.get_relationships().error(), expected);
    EXPECT_EQ(raw.count("nodes"), 4);
    EXPECT_EQ(raw.count("edges"), 3);
}

}  // namespace
}  // namespace vh::intelligence
