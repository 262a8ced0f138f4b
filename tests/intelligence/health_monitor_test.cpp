#include "intelligence/health_monitor.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "database/store_fixture.hpp"
#include "intelligence/performance_tracker.hpp"
#include "platform/fake/fake_platform.hpp"

namespace vh::intelligence::health_monitor {
namespace {

constexpr double kMiB = 1024.0 * 1024.0;

class HealthMonitorTest : public test::OpenStoreTest {
protected:
    void add_samples(const std::vector<std::pair<std::string, double>>& samples) {
        for (const auto& [name, value] : samples) {
            ASSERT_TRUE(db.log_performance_metric(name, value));
        }
    }

    platform::fake::FakePlatform fakes = platform::fake::make_fake_platform();
};

TEST_F(HealthMonitorTest, FiguresAndIssuesFollowTheSamplesAndTheMachineFacts) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, double>> samples;
        std::optional<std::uint64_t> working_set;
        std::optional<double> load;
        HealthReport expected;
    };
    const auto mib = [](double count) { return static_cast<std::uint64_t>(count * kMiB); };
    const Case cases[] = {
        {"nothing measured", {}, std::nullopt, std::nullopt, {{}, 112.4, 0.0, 280, 120, 850}},
        {"names match exactly",
         {{"groq_api", 10000}, {"Wake_Word", 900}, {"wake word", 900}},
         mib(20),
         0.5,
         {{}, 20.0, 0.5, 280, 120, 10000}},
        {"at or below every threshold",
         {{"action_execution", 400}, {"wake_word", 300}},
         mib(150),
         1.0,
         {{}, 150.0, 1.0, 300, 400, 850}},
        {"above the RAM and action thresholds",
         {{"action_execution", 500}, {"action_execution", 525}},
         mib(150.004),
         std::nullopt,
         {{"RAM usage is high: 150.00 MB (target < 150MB)",
           "Action execution is slow: 512.50 ms (target < 200ms)"},
          static_cast<double>(mib(150.004)) / kMiB,
          0.0,
          280,
          512.5,
          850}},
        {"every threshold crossed comes in rule order",
         {{"action_execution", 600}, {"wake_word", 301}},
         mib(200),
         1.5,
         {{"RAM usage is high: 200.00 MB (target < 150MB)",
           "CPU usage is high: 1.50% (target < 1.0% idle)",
           "Wake word latency is high: 301.00 ms (target < 300ms)",
           "Action execution is slow: 600.00 ms (target < 200ms)"},
          200.0,
          1.5,
          301,
          600,
          850}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        raw.exec("DELETE FROM performance_metrics");
        add_samples(c.samples);
        fakes.machine_info->set_working_set_bytes(c.working_set);
        fakes.machine_info->set_process_cpu_percent(c.load);
        EXPECT_EQ(capture_health_metrics(db, fakes.platform()), c.expected);
    }
}

TEST_F(HealthMonitorTest, WithoutMachineFactsTheFallbackMemoryAndNoLoad) {
    fakes.machine_info = nullptr;
    add_samples({{"wake_word", 100}});
    EXPECT_EQ(capture_health_metrics(db, fakes.platform()),
              (HealthReport{{}, 112.4, 0.0, 100, 120, 850}));
}

TEST_F(HealthMonitorTest, AFailedAveragesQueryGivesTheFallbackLatencies) {
    add_samples({{"wake_word", 900}});
    raw.exec("DROP TABLE performance_metrics");
    fakes.machine_info->set_working_set_bytes(10 * 1024 * 1024);
    EXPECT_EQ(capture_health_metrics(db, fakes.platform()),
              (HealthReport{{}, 10.0, 0.0, 280, 120, 850}));
    EXPECT_TRUE(performance_tracker::get_averages(db).empty());
}

// The averages from the running totals equal SQLite's AVG over the samples, after inserts,
// deletions and renames. The values are quarters, so every sum is exact in any order.
TEST_F(HealthMonitorTest, TheTotalsAnswerWhatAvgAnswers) {
    const char* names[] = {"wake_word", "action_execution", "groq_api", "speech_recognition"};
    for (int i = 0; i < 1000; ++i) {
        performance_tracker::log_latency(db, names[(i * 7) % 4], (i * 37 % 1000) * 0.25);
    }
    raw.exec("DELETE FROM performance_metrics WHERE id % 10 = 0");
    raw.exec("UPDATE performance_metrics SET metric_name = 'wake_word' WHERE id % 11 = 0");
    // SQLite's text form of a real keeps only 15 digits, so the expected averages are the
    // samples' own sum over their count (the sums of quarters are exact).
    std::map<std::string, std::pair<double, int>> sums;
    for (const auto& row : raw.rows("SELECT metric_name, value_ms FROM performance_metrics")) {
        auto& [total, count] = sums[*row[0]];
        total += std::stod(*row[1]);
        ++count;
    }
    std::map<std::string, double> expected;
    for (const auto& [name, sum] : sums) expected[name] = sum.first / sum.second;
    EXPECT_EQ(performance_tracker::get_averages(db), expected);
}

TEST(PerformanceTotals, AStoreFromBeforeTheTotalsIsCountedWhenOpened) {
    test::TestStore store;
    { auto db = store.open(); }
    {
        auto raw = store.raw();
        // An older store: the samples without the totals or their triggers.
        raw.exec("DROP TRIGGER performance_metric_totals_insert");
        raw.exec("DROP TRIGGER performance_metric_totals_delete");
        raw.exec("DROP TRIGGER performance_metric_totals_update");
        raw.exec("DROP TABLE performance_metric_totals");
        raw.exec("INSERT INTO performance_metrics (metric_name, value_ms) VALUES"
                 " ('groq_api', 100), ('groq_api', 300.5), ('wake_word', 7)");
    }
    auto db = store.open();
    ASSERT_TRUE(db.log_performance_metric("wake_word", 9));
    const std::map<std::string, double> expected = {{"groq_api", 200.25}, {"wake_word", 8.0}};
    EXPECT_EQ(performance_tracker::get_averages(db), expected);
    EXPECT_EQ(store.raw().count("performance_metric_totals"), 2);
}

}  // namespace
}  // namespace vh::intelligence::health_monitor
