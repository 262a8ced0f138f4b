// Learned patterns: reinforcement of a repeated key, listing and the preferred application.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

TEST_F(LearnedPatterns, APreferenceCountsAsCorrectedWhenALaunchCorrectionNamedIt) {
    struct Correction {
        std::string corrected;
        std::optional<std::string> intent;
    };
    struct Case {
        std::string label;
        std::optional<std::string> preferred;  // the browser row's value; none: no row
        std::vector<Correction> corrections;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"no preference", std::nullopt, {{"Firefox", "launch_app"}}, std::nullopt},
        {"learned from launches only", "chrome", {}, std::nullopt},
        {"named by a launch correction", "Firefox", {{" FIREFOX ", "launch_app"}}, "firefox"},
        {"the correction named another app", "chrome", {{"Firefox", "launch_app"}},
         std::nullopt},
        {"any of several corrections", "firefox",
         {{"chrome", "launch_app"}, {"firefox", "launch_app"}, {"brave", "launch_app"}},
         "firefox"},
        {"a correction of another command", "firefox",
         {{"firefox", "open_website"}, {"firefox", std::nullopt}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        raw.exec("DELETE FROM learned_patterns");
        raw.exec("DELETE FROM corrections");
        if (c.preferred) {
            ASSERT_TRUE(db.record_learned_pattern("preferred_app", "browser", *c.preferred));
        }
        for (const Correction& correction : c.corrections) {
            ASSERT_TRUE(db.add_correction("Intent: ...", correction.corrected,
                                          correction.intent
                                              ? std::optional<std::string_view>(*correction.intent)
                                              : std::nullopt));
        }
        EXPECT_EQ(db.corrected_preferred_app("browser"), c.expected);
        EXPECT_EQ(db.corrected_preferred_app("editor"), std::nullopt);
    }

    // A store that cannot answer names no corrected preference.
    ASSERT_TRUE(db.add_correction("Intent: ...", "firefox", "launch_app"));
    ASSERT_EQ(db.corrected_preferred_app("browser"), "firefox");
    raw.exec("DROP TABLE corrections");
    EXPECT_EQ(db.corrected_preferred_app("browser"), std::nullopt);
}

}  // namespace
}  // namespace vh::database
