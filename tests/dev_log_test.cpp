#include "dev_log.hpp"

#include <chrono>

#include <gtest/gtest.h>

#include "support/recording_app.hpp"

namespace vh::dev_log {
namespace {

using std::chrono::milliseconds;
using SystemTime = std::chrono::system_clock::time_point;

TEST(DevLog, SendsOneSortedEntryStampedWithTheAppClock) {
    test::RecordingApp app;
    app.fakes.clock->set_system_time(SystemTime(milliseconds(1'700'000'000'123)));
    log_dev_event(app.handle(), "System Health", "warn", "");
    const auto emits = app.emits();
    ASSERT_EQ(emits.size(), 1U);
    EXPECT_EQ(emits[0].name, "dev-log");
    EXPECT_EQ(dump_compact(emits[0].payload),
              R"({"level":"warn","message":"","tab":"System Health","timestamp":1700000000123})");
}

TEST(DevLog, TimestampIsWholeMillisecondsAndZeroBeforeTheEpoch) {
    struct Case {
        SystemTime now;
        std::uint64_t expected;
    };
    const Case cases[] = {
        {SystemTime(std::chrono::microseconds(1'999)), 1},
        {SystemTime(std::chrono::seconds(0)), 0},
        {SystemTime(std::chrono::seconds(-5)), 0},
        {SystemTime(std::chrono::nanoseconds(-1)), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(epoch_millis(c.now), c.expected) << c.now.time_since_epoch().count();
    }

    test::RecordingApp app;
    app.fakes.clock->set_system_time(SystemTime(std::chrono::seconds(-5)));
    log_dev_event(app.handle(), "Voice", "error", "line one\r\nFAKE \"two\"\x1b[2J");
    const auto emits = app.emits();
    ASSERT_EQ(emits.size(), 1U);
    EXPECT_EQ(emits[0].payload["timestamp"], 0);
    // Controls arrive escaped, so the entry cannot show as two entries or clear the console.
    EXPECT_EQ(emits[0].payload["message"], "line one\\r\\nFAKE \"two\"\\u{1b}[2J");
    EXPECT_EQ(emits[0].payload["tab"], "Voice");
    EXPECT_EQ(emits[0].payload["level"], "error");
}

}  // namespace
}  // namespace vh::dev_log
