// The hourly memory decay task, on a fake clock.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "intelligence/memory_engine.hpp"
#include "intelligence/memory_test_store.hpp"
#include "platform/fake/fake_clock.hpp"

namespace vh::intelligence::memory_engine {
namespace {

using namespace std::chrono_literals;
using test_support::MemoryTestStore;

struct DecayTaskStore : MemoryTestStore {
    DecayTaskStore() {
        if (!locked_update_recall(add("faded", {"old"}, 0.5), 700)) throw std::runtime_error("age");
    }

    bool locked_update_recall(std::int64_t id, double hours) {
        auto guard = db->lock();
        return guard && (*guard)->update_last_recalled_at_for_test(id, hours);
    }

    platform::fake::FakeClock clock;
    rt::PeriodicTask task;
};

const std::vector<std::string> kOnePass = {std::string(kPeriodicSweepLine)};

TEST(MemoryDecayTask, TheFirstPassComesAfterAnHour) {
    DecayTaskStore store;
    store.task = start_decay_task(store.clock, store.db);

    store.clock.advance(3600s - 1ns);
    EXPECT_TRUE(store.diag.out_lines().empty());
    EXPECT_EQ(store.raw.count("memories"), 1);

    store.clock.advance(1ns);
    EXPECT_EQ(store.diag.out_lines(), kOnePass);
    EXPECT_EQ(store.raw.count("memories"), 0);
    EXPECT_EQ(store.raw.count("memory_tags"), 0);

    store.clock.advance(3600s);
    EXPECT_EQ(store.diag.out_lines().size(), 2u);
    store.task.stop();
}

TEST(MemoryDecayTask, APoisonedLockSkipsThePassSilently) {
    DecayTaskStore store;
    store.task = start_decay_task(store.clock, store.db);
    store.db->poison_for_test();
    store.clock.advance(3600s);
    EXPECT_EQ(store.diag.out_lines(), kOnePass);
    EXPECT_TRUE(store.diag.err_lines().empty());
    EXPECT_EQ(store.raw.count("memories"), 1);

    store.clock.advance(3600s);
    EXPECT_EQ(store.diag.out_lines().size(), 2u);
    store.task.stop();
}

TEST(MemoryDecayTask, AFailingSweepIsReportedAndTheNextPassRuns) {
    DecayTaskStore store;
    // The sweep fails when a decay update is refused; the faded memory's deletion then waits.
    const auto recent = store.add("recent", {}, 0.5);
    ASSERT_TRUE(store.locked_update_recall(recent, 24));
    store.execute("CREATE TEMP TRIGGER refuse_decay BEFORE UPDATE OF decay_score ON memories "
                  "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    store.task = start_decay_task(store.clock, store.db);
    store.clock.advance(3600s);
    EXPECT_EQ(store.diag.out_lines(), kOnePass);
    EXPECT_EQ(store.diag.err_lines(),
              std::vector<std::string>{"MemoryEngine: Periodic decay error: \"refused\""});

    EXPECT_EQ(store.raw.count("memories"), 2);

    store.execute("DROP TRIGGER refuse_decay");
    store.clock.advance(3600s);
    EXPECT_EQ(store.diag.out_lines().size(), 2u);
    EXPECT_EQ(store.diag.err_lines().size(), 1u);
    EXPECT_EQ(store.raw.rows("SELECT content FROM memories"), (test::Rows{{"recent"}}));
    store.task.stop();
}

}  // namespace
}  // namespace vh::intelligence::memory_engine
