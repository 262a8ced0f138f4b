#include "intelligence/health_monitor.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "database/store_fixture.hpp"
#include "text/numbers.hpp"

namespace vh::intelligence::health_monitor {
namespace {

using std::chrono::milliseconds;
using std::chrono::system_clock;

constexpr std::uint64_t kMiB = 1024 * 1024;

class HealthMonitorTest : public test::OpenStoreTest {
protected:
    void add_samples(const std::vector<std::pair<std::string, double>>& samples) {
        for (const auto& [name, value] : samples) {
            ASSERT_TRUE(db.log_performance_metric(name, value));
        }
    }

    HealthReport capture(std::int64_t clock_ms, std::optional<std::uint64_t> working_set) {
        const auto now = system_clock::time_point(milliseconds(clock_ms));
        return capture_health_metrics(
            db, [now] { return now; }, [working_set] { return working_set; });
    }
};

TEST_F(HealthMonitorTest, FiguresAndIssuesFollowTheSamplesTheWorkingSetAndTheClock) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, double>> samples;
        std::optional<std::uint64_t> working_set;
        std::int64_t clock_ms;
        HealthReport expected;
    };
    const Case cases[] = {
        {"nothing measured", {}, std::nullopt, 1'700'000'000'500, {{}, 112.4, 0.7, 280, 120, 850}},
        {"names match exactly",
         {{"groq_api", 10000}, {"Wake_word", 900}, {"wake word", 900}},
         std::nullopt,
         1'700'000'000'000,
         {{}, 112.4, 0.4, 280, 120, 10000}},
        {"above the RAM and action thresholds",
         {{"action_execution", 500}, {"action_execution", 525}},
         150 * kMiB + 4195,
         1'700'000'000'250,
         {{"RAM usage is high: 150.00 MB (target < 150MB)",
           "Action execution is slow: 512.50 ms (target < 200ms)"},
          (150.0 * kMiB + 4195) / kMiB,
          0.55,
          280,
          512.5,
          850}},
        {"at or below every threshold, clock before 1970",
         {{"action_execution", 400}, {"wake_word", 300}},
         150 * kMiB,
         -1'500,
         {{}, 150.0, 0.4, 300, 400, 850}},
        {"every threshold crossed comes in rule order",
         {{"action_execution", 600}, {"wake_word", 301}},
         200 * kMiB,
         0,
         {{"RAM usage is high: 200.00 MB (target < 150MB)",
           "Wake word latency is high: 301.00 ms (target < 300ms)",
           "Action execution is slow: 600.00 ms (target < 200ms)"},
          200.0,
          0.4,
          301,
          600,
          850}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        raw.exec("DELETE FROM performance_metrics");
        add_samples(c.samples);
        const HealthReport report = capture(c.clock_ms, c.working_set);
        EXPECT_EQ(report.issues, c.expected.issues);
        EXPECT_DOUBLE_EQ(report.ram_usage_mb, c.expected.ram_usage_mb);
        EXPECT_DOUBLE_EQ(report.cpu_load, c.expected.cpu_load);
        EXPECT_DOUBLE_EQ(report.wake_word_latency_ms, c.expected.wake_word_latency_ms);
        EXPECT_DOUBLE_EQ(report.action_latency_ms, c.expected.action_latency_ms);
        EXPECT_DOUBLE_EQ(report.groq_latency_ms, c.expected.groq_latency_ms);
    }
}

TEST_F(HealthMonitorTest, TheClockFigurePrintsAsTheMillisecondsWithinTheSecond) {
    EXPECT_EQ(text::format_fixed2(capture(1'700'000'000'500, std::nullopt).cpu_load), "0.70");
    EXPECT_EQ(text::format_fixed2(capture(1'700'000'000'999, std::nullopt).cpu_load), "1.00");
    EXPECT_LT(capture(1'700'000'000'999, std::nullopt).cpu_load, 1.0);
}

TEST_F(HealthMonitorTest, AFailedAveragesQueryGivesTheFallbackLatencies) {
    add_samples({{"wake_word", 900}});
    raw.exec("DROP TABLE performance_metrics");
    const HealthReport report = capture(0, 10 * kMiB);
    EXPECT_EQ(report, (HealthReport{{}, 10.0, 0.4, 280, 120, 850}));
}

TEST(HealthMonitor, TheProcessWorkingSetIsReadFromProc) {
    const auto bytes = read_working_set();
    ASSERT_TRUE(bytes.has_value());
    EXPECT_GT(*bytes, 1024U * 1024U);  // a test program holds more than a mebibyte
    EXPECT_EQ(*bytes % 1024, 0U);      // kB x 1024
}

}  // namespace
}  // namespace vh::intelligence::health_monitor
