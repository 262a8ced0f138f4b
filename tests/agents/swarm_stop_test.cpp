// Stopping the swarm: every run under way is stopped by one call, which counts the agents that
// were still working; stopped agents are reported as stopped, and write nothing afterwards.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <latch>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "agents/agent_fixture.hpp"
#include "agents/agent_framework.hpp"
#include "agents/agent_manager.hpp"
#include "agents/swarm_runs.hpp"
#include "text/words.hpp"

namespace vh::agents {
namespace {

namespace fs = std::filesystem;
using database::SharedDatabase;
using shell::AppHandle;
using namespace std::chrono_literals;

// Works until its run is stopped, after telling the test it has started.
AgentBody until_stopped(std::latch& started) {
    return [&started](const AppHandle&, const std::string&, const SharedDatabase&,
                      std::stop_token stop) -> AgentOutcome {
        started.count_down();
        std::mutex mutex;
        std::condition_variable_any never;
        std::unique_lock lock(mutex);
        never.wait(lock, stop, [] { return false; });
        return stopped_outcome();
    };
}

AgentBody answering_ok() {
    return [](const AppHandle&, const std::string&, const SharedDatabase&,
              std::stop_token) -> AgentOutcome { return std::string("ok"); };
}

AgentRow row(std::string name, AgentBody body) {
    const std::string word = text::words_of(name).front();
    return {std::move(name), any_keyword({word}), "Running: " + word, std::move(body)};
}

class SwarmStop : public ::testing::Test {
protected:
    std::future<std::string> start(const std::string& goal) {
        return std::async(std::launch::async, [this, goal] {
            return AgentManager::run_swarm(f.handle(), f.db(), goal, table, runs);
        });
    }

    std::string status_of(const std::string& name) {
        const auto statuses = **f.state->agent_activity->lock();
        const auto found = statuses.find(name);
        return found == statuses.end() ? std::string() : found->second;
    }

    test::AgentFixture f;
    AgentTable table;
    SwarmRuns runs;
};

TEST_F(SwarmStop, EveryWorkingAgentOfEveryRunIsStoppedAndCounted) {
    std::latch started(3);
    table.rows = {row("Alpha", until_stopped(started)), row("Beta", until_stopped(started))};
    table.fallback = row("Fallback", until_stopped(started));
    auto both = start("alpha and beta");
    auto fallback = start("something else");
    started.wait();

    EXPECT_EQ(runs.stop_all(), 3U);
    ASSERT_EQ(both.wait_for(20s), std::future_status::ready);
    ASSERT_EQ(fallback.wait_for(20s), std::future_status::ready);
    EXPECT_EQ(both.get(), "Alpha: Stopped\nBeta: Stopped");
    EXPECT_EQ(fallback.get(), "Fallback: Stopped");
    EXPECT_EQ(status_of("Alpha"), "Idle");
    // Nothing is under way any more, and a stop already sent is not counted again.
    EXPECT_EQ(runs.stop_all(), 0U);
}

TEST_F(SwarmStop, AnAgentThatFinishedBeforeTheStopIsDoneAndNotCounted) {
    std::latch started(1);
    table.rows = {row("Quick", answering_ok()), row("Slow", until_stopped(started))};
    auto swarm = start("quick slow");
    started.wait();
    // Quick's status is back to Idle once the coordinator has collected it.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (status_of("Quick") != "Idle" && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(status_of("Quick"), "Idle");

    EXPECT_EQ(runs.stop_all(), 1U);
    ASSERT_EQ(swarm.wait_for(20s), std::future_status::ready);
    EXPECT_EQ(swarm.get(), "Quick: ok\nSlow: Stopped");
}

TEST_F(SwarmStop, WithNothingUnderWayNothingIsStopped) {
    EXPECT_EQ(runs.stop_all(), 0U);
    table.rows = {row("Quick", answering_ok())};
    EXPECT_EQ(AgentManager::run_swarm(f.handle(), f.db(), "quick", table, runs), "Quick: ok");
    EXPECT_EQ(runs.stop_all(), 0U);
}

TEST(StoppedOutcome, IsNeitherDoneNorAnOrdinaryFailure) {
    EXPECT_TRUE(is_stopped(stopped_outcome()));
    EXPECT_EQ(stopped_outcome().error(), "Stopped");
    EXPECT_TRUE(is_stopped(stopped_outcome("\"a\" stays where it is")));
    EXPECT_EQ(stopped_outcome("x").error(), "Stopped: x");
    EXPECT_FALSE(is_stopped(AgentOutcome(std::string("Stopped"))));
    EXPECT_FALSE(is_stopped(err(std::string("Stopped early"))));
    EXPECT_FALSE(is_stopped(err(std::string("cancelled"))));
}

// The research agent of the program's swarm, blocked in its first model call: the stop abandons
// the call, the swarm reports the agent stopped at once, and when the call comes back later its
// reply is dropped: no second call, no report, no recovery copy.
TEST(ProgramSwarmStop, AnAgentBlockedInAModelCallWritesNoReportAfterTheStop) {
    test::AgentFixture f;
    ASSERT_TRUE((*f.db()->lock())->set_setting("groq_api_key", "test-key"));
    std::latch in_call(1);
    std::latch release(1);
    std::atomic<bool> call_ended{false};
    f.models->model().set_hook([&](std::string_view) {
        in_call.count_down();
        release.wait();
        call_ended = true;
    });
    f.models->model().set_fallback(test::FakeAnswer::reply(std::string(500, 'r')));
    ProgramAgentFramework agents(f.services());
    auto swarm = std::async(std::launch::async, [&] {
        return agents.execute_agent_goal(f.handle(), "research vector databases", f.db());
    });
    in_call.wait();

    EXPECT_EQ(agents.stop_all_agents(), 1U);
    const auto answered = swarm.wait_for(20s);
    release.count_down();
    ASSERT_EQ(answered, std::future_status::ready);
    EXPECT_EQ(swarm.get(), "ResearchAgent: Stopped");
    EXPECT_EQ(agents.stop_all_agents(), 0U);

    while (!call_ended) std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(100ms);  // time for a report that should never come
    EXPECT_FALSE(fs::exists(f.home() / "gui_research.md"));
    EXPECT_TRUE(fs::is_empty(f.temp_base()));
    EXPECT_EQ(f.models->model().prompts().size(), 1U);
    EXPECT_EQ(f.last_steps().at(0), (std::pair<std::string, std::string>{"Failed", "Stopped"}));
    EXPECT_EQ(f.last_steps().at(1).first, "Pending");
}

}  // namespace
}  // namespace vh::agents
