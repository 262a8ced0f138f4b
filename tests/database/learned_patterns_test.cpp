// Learned patterns: reinforcement of a repeated key, listing and the preferred application.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "database/db.hpp"
#include "database/store_fixture.hpp"

namespace vh::database {
namespace {

using test::Rows;

class LearnedPatterns : public test::OpenStoreTest {};

TEST_F(LearnedPatterns, EachRecordRaisesFrequencyAndConfidenceUpToOne) {
    for (int f = 1; f <= 8; ++f) {
        SCOPED_TRACE(f);
        const std::string value = "  Value " + std::to_string(f) + " ";
        ASSERT_TRUE(db.record_learned_pattern("alias", " BRB ", value));
        const auto rows = db.get_learned_patterns("alias");
        ASSERT_TRUE(rows) << rows.error();
        ASSERT_EQ(rows->size(), 1u);
        EXPECT_EQ((*rows)[0].key_name, "brb");
        EXPECT_EQ((*rows)[0].val_name, "value " + std::to_string(f));
        EXPECT_EQ((*rows)[0].confidence, std::min(f * 0.15, 1.0));
        EXPECT_EQ(raw.scalar("SELECT frequency FROM learned_patterns"), std::to_string(f));
    }
    EXPECT_EQ(db.get_learned_patterns("alias")->front().confidence, 1.0);
}

TEST_F(LearnedPatterns, TypesAreKeptApartAndUsedUnchanged) {
    ASSERT_TRUE(db.record_learned_pattern("alias", "k", "alias value"));
    ASSERT_TRUE(db.record_learned_pattern("Alias", "k", "other type"));
    ASSERT_TRUE(db.record_learned_pattern("alias", "j", "second"));

    EXPECT_THAT(db.get_learned_patterns("alias").value(),
                ::testing::UnorderedElementsAre(LearnedPattern{"k", "alias value", 0.15},
                                                LearnedPattern{"j", "second", 0.15}));
    EXPECT_THAT(db.get_learned_patterns("Alias").value(),
                ::testing::ElementsAre(LearnedPattern{"k", "other type", 0.15}));
    EXPECT_TRUE(db.get_learned_patterns("none").value().empty());
}

TEST_F(LearnedPatterns, AnUnreadableRowFailsTheListing) {
    raw.exec(
        "INSERT INTO learned_patterns (pattern_type, key_name, val_name, confidence) "
        "VALUES ('alias', 'k', 'v', 'high')");
    const auto rows = db.get_learned_patterns("alias");
    ASSERT_FALSE(rows);
    EXPECT_EQ(rows.error(), "column confidence: expected real, found text");
}

TEST_F(LearnedPatterns, PreferredAppIsLookedUpByNormalisedCategory) {
    ASSERT_TRUE(db.record_learned_pattern("preferred_app", "browser", "Microsoft Edge"));
    EXPECT_EQ(db.get_preferred_app(" Browser "), "microsoft edge");
    EXPECT_EQ(db.get_preferred_app("editor"), std::nullopt);

    // Errors give none as well.
    raw.exec("DROP TABLE learned_patterns");
    EXPECT_EQ(db.get_preferred_app("browser"), std::nullopt);
    EXPECT_FALSE(db.record_learned_pattern("alias", "k", "v"));
}

}  // namespace
}  // namespace vh::database
