// Corrections, latency averages and command outcomes.

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "database/db.hpp"
#include "database/store_fixture.hpp"

namespace vh::database {
namespace {

// A fresh store, and a second plain connection to plant rows the program would never write.
class QualityRecords : public test::OpenStoreTest {};

struct Stat {
    std::int32_t success_count;
    std::int32_t fail_count;
    double success_rate;
    double confidence;
};

// The stored row of one command, failing the test when there is none.
Stat stat_of(Database& db, const std::string& command) {
    const auto stats = db.get_self_improvement_metrics();
    if (!stats) throw std::runtime_error(stats.error());
    for (const auto& s : *stats) {
        if (s.command_name == command) {
            return {s.success_count, s.fail_count, s.success_rate, s.confidence};
        }
    }
    throw std::runtime_error("no row for " + command);
}

TEST_F(QualityRecords, OutcomesUpdateCountsRateAndConfidence) {
    struct Step {
        bool success;
        Stat after;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"success, success, failure",
         {{true, {1, 0, 1.0, 0.6}}, {true, {2, 0, 1.0, 0.99}}, {false, {2, 1, 2.0 / 3, 2.0 / 3}}}},
        {"failure, failure", {{false, {0, 1, 0.0, 0.4}}, {false, {0, 2, 0.0, 0.01}}}},
        {"failure, success", {{false, {0, 1, 0.0, 0.4}}, {true, {1, 1, 0.5, 0.5}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("after outcome " + std::to_string(i + 1));
            ASSERT_TRUE(db.log_self_improvement_outcome(c.name, c.steps[i].success));
            const Stat got = stat_of(db, c.name);
            EXPECT_EQ(got.success_count, c.steps[i].after.success_count);
            EXPECT_EQ(got.fail_count, c.steps[i].after.fail_count);
            EXPECT_DOUBLE_EQ(got.success_rate, c.steps[i].after.success_rate);
            EXPECT_DOUBLE_EQ(got.confidence, c.steps[i].after.confidence);
        }
    }
    EXPECT_EQ(raw.count("self_improvement_stats"), 3);
}

TEST_F(QualityRecords, AFailedOutcomeWriteLeavesTheRowAsItWas) {
    ASSERT_TRUE(db.log_self_improvement_outcome("open notes", true));
    raw.exec(
        "CREATE TRIGGER no_update BEFORE UPDATE ON self_improvement_stats "
        "BEGIN SELECT RAISE(ABORT, 'updates refused'); END");

    const auto failed = db.log_self_improvement_outcome("open notes", false);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "updates refused");
    const Stat got = stat_of(db, "open notes");
    EXPECT_EQ(got.success_count, 1);
    EXPECT_EQ(got.fail_count, 0);
    EXPECT_DOUBLE_EQ(got.confidence, 0.6);
}

TEST_F(QualityRecords, MetricsListHighestSuccessRateFirst) {
    ASSERT_TRUE(db.log_self_improvement_outcome("flaky", true));
    ASSERT_TRUE(db.log_self_improvement_outcome("flaky", false));
    ASSERT_TRUE(db.log_self_improvement_outcome("broken", false));
    ASSERT_TRUE(db.log_self_improvement_outcome("solid", true));

    const auto stats = db.get_self_improvement_metrics();
    ASSERT_TRUE(stats) << stats.error();
    std::vector<std::string> names;
    for (const auto& s : *stats) names.push_back(s.command_name);
    EXPECT_THAT(names, ::testing::ElementsAre("solid", "flaky", "broken"));
}

TEST_F(QualityRecords, AveragesPerMetricName) {
    const auto empty = db.get_average_performance_metrics();
    ASSERT_TRUE(empty) << empty.error();
    EXPECT_TRUE(empty->empty());

    ASSERT_TRUE(db.log_performance_metric("a", 10.0));
    ASSERT_TRUE(db.log_performance_metric("a", 20.0));
    ASSERT_TRUE(db.log_performance_metric("b", 5.0));
    const auto averages = db.get_average_performance_metrics();
    ASSERT_TRUE(averages) << averages.error();
    EXPECT_EQ(*averages, (std::map<std::string, double>{{"a", 15.0}, {"b", 5.0}}));
}

TEST_F(QualityRecords, CorrectionsAreStoredWithTheirIntentOrNull) {
    ASSERT_TRUE(db.add_correction("open crome", "open chrome", "open_app"));
    ASSERT_TRUE(db.add_correction("play musik", "play music", std::nullopt));

    EXPECT_EQ(db.get_corrections_count().value(), 2);
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM corrections WHERE associated_intent IS NULL"),
              "1");
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM corrections WHERE associated_intent = "
                         "'open_app' AND incorrect_input = 'open crome'"),
              "1");
    const auto recent = db.get_recent_corrections(3);
    ASSERT_TRUE(recent) << recent.error();
    ASSERT_EQ(recent->size(), 2u);
    EXPECT_FALSE((*recent)[0].timestamp.empty());  // set by the store at insert
}

TEST_F(QualityRecords, RecentCorrectionsAreNewestFirstWithSameSecondTiesByNewestId) {
    raw.exec(
        "INSERT INTO corrections (id, timestamp, incorrect_input, corrected_input) VALUES "
        "(1, '2024-05-01 10:00:00', 'i1', 'c1'), (2, '2024-05-01 10:00:05', 'i2', 'c2'), "
        "(3, '2024-05-01 10:00:03', 'i3', 'c3'), (4, '2024-05-01 10:00:05', 'i4', 'c4'), "
        "(5, '2024-05-01 10:00:01', 'i5', 'c5')");

    const auto recent = db.get_recent_corrections(3);
    ASSERT_TRUE(recent) << recent.error();
    ASSERT_EQ(recent->size(), 3u);
    const std::string expected[][3] = {{"i4", "c4", "2024-05-01 10:00:05"},
                                       {"i2", "c2", "2024-05-01 10:00:05"},
                                       {"i3", "c3", "2024-05-01 10:00:03"}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ((*recent)[i].incorrect_input, expected[i][0]);
        EXPECT_EQ((*recent)[i].corrected_input, expected[i][1]);
        EXPECT_EQ((*recent)[i].timestamp, expected[i][2]);
    }
    EXPECT_EQ(db.get_corrections_count().value(), 5);
    EXPECT_TRUE(db.get_recent_corrections(0).value().empty());
}

TEST_F(QualityRecords, RecentCorrectionsLimitMustFitASignedCount) {
    ASSERT_TRUE(db.add_correction("a", "b", std::nullopt));
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

    const auto largest = db.get_recent_corrections(kMax);
    ASSERT_TRUE(largest) << largest.error();
    EXPECT_EQ(largest->size(), 1u);
    for (const std::uint64_t limit : {kMax + 1, std::numeric_limits<std::uint64_t>::max()}) {
        const auto refused = db.get_recent_corrections(limit);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error(), "limit out of range");
    }
}

TEST_F(QualityRecords, ACorrectionWithoutTimestampFailsTheListing) {
    ASSERT_TRUE(db.add_correction("a", "b", std::nullopt));
    raw.exec(
        "INSERT INTO corrections (timestamp, incorrect_input, corrected_input) "
        "VALUES (NULL, 'x', 'y')");
    const auto failed = db.get_recent_corrections(10);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "column timestamp: expected text, found NULL");
}

TEST_F(QualityRecords, UnreadableStatColumnsFailTheListing) {
    struct Case {
        const char* row;
        const char* error;
    };
    const Case cases[] = {
        {"('big', 3000000000, 0, 1.0, 0.5)",
         "column success_count: integer 3000000000 is out of range"},
        {"('none', 1, NULL, 1.0, 0.5)", "column fail_count: expected integer, found NULL"},
        {"('odd', 1, 0, 'high', 0.5)", "column success_rate: expected real, found text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        raw.exec("DELETE FROM self_improvement_stats");
        raw.exec(std::string("INSERT INTO self_improvement_stats VALUES ") + c.row);
        const auto failed = db.get_self_improvement_metrics();
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error(), c.error);
    }
}

TEST_F(QualityRecords, StatementErrorsAreReturned) {
    raw.exec("DROP TABLE performance_metrics");
    raw.exec("DROP TABLE corrections");
    raw.exec("DROP TABLE self_improvement_stats");
    EXPECT_FALSE(db.log_performance_metric("a", 1.0));
    EXPECT_FALSE(db.get_average_performance_metrics());
    EXPECT_FALSE(db.add_correction("a", "b", std::nullopt));
    EXPECT_FALSE(db.get_recent_corrections(1));
    EXPECT_FALSE(db.get_corrections_count());
    EXPECT_FALSE(db.get_self_improvement_metrics());
    EXPECT_FALSE(db.log_self_improvement_outcome("a", true));
}

}  // namespace
}  // namespace vh::database
