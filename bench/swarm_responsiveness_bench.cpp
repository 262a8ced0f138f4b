// Whether a swarm of agents starves the workers. A run time with the sizes of a two-core machine
// (4 workers, 32 blocking threads) runs a swarm of six agents, each blocked in a 2 s language-
// model call, beside a paused plan loop (a job that waits for its resume). Meanwhile a no-op
// task is posted to the workers every 50 ms and the time until it runs is measured. Target: a
// median under 10 ms, so a typed command is never held up by agents.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "agents/agent_manager.hpp"
#include "bench_support.hpp"
#include "diag/diag.hpp"
#include "dropping_backend.hpp"
#include "intelligence/language_model.hpp"
#include "rt/spawn.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// A language model whose every answer takes the given time.
class SlowModel final : public vh::intelligence::LanguageModel {
public:
    explicit SlowModel(Clock::duration delay) : delay_(delay) {}
    vh::Result<std::string> query(std::string_view) override {
        std::this_thread::sleep_for(delay_);
        return std::string("answer");
    }

private:
    Clock::duration delay_;
};

vh::agents::AgentTable slow_table(Clock::duration delay) {
    const vh::agents::AgentBody body = [delay](const vh::shell::AppHandle&, const std::string&,
                                               const vh::database::SharedDatabase&,
                                               std::stop_token) {
        SlowModel model(delay);
        return vh::agents::AgentOutcome(model.query("research"));
    };
    vh::agents::AgentTable table;
    for (const char* name : {"BrowserAgent", "FileAgent", "MemoryAgent", "DeveloperAgent",
                             "ResearchAgent", "AutomationAgent"}) {
        table.rows.push_back({name, vh::agents::any_keyword({"all"}), "Running", body});
    }
    table.fallback = table.rows.back();
    return table;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

void BM_WorkerLatencyBesideASwarm(benchmark::State& state) {
    const auto delay = std::chrono::milliseconds(state.range(0));
    vh::rt::Runtime runtime(4, 32);
    const vh::shell::AppHandle app(std::make_shared<vh::bench::DroppingBackend>(),
                                   vh::platform::Platform{}, {});
    const vh::agents::AgentTable table = slow_table(delay);
    vh::agents::SwarmRuns runs;
    const auto previous = vh::diag::set_sink([](vh::diag::Stream, std::string_view) {});
    std::vector<double> latencies;
    for (auto _ : state) {
        std::promise<void> resume;
        std::shared_future<void> resumed = resume.get_future().share();
        vh::rt::spawn_waiting(runtime, [resumed] { resumed.wait(); });  // the paused plan loop
        std::promise<std::string> lines;
        std::future<std::string> swarm = lines.get_future();
        vh::rt::spawn_waiting(runtime, [&] {
            lines.set_value(
                vh::agents::AgentManager::run_swarm(app, nullptr, "all", table, runs, runtime));
        });
        while (swarm.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
            std::promise<Clock::time_point> ran;
            std::future<Clock::time_point> ran_at = ran.get_future();
            const Clock::time_point posted = Clock::now();
            vh::rt::spawn(runtime, [&ran] { ran.set_value(Clock::now()); });
            latencies.push_back(
                std::chrono::duration<double, std::milli>(ran_at.get() - posted).count());
        }
        benchmark::DoNotOptimize(swarm.get());
        resume.set_value();
    }
    vh::diag::set_sink(previous);
    state.counters["median_latency_ms"] = median(latencies);
    state.counters["probes"] = static_cast<double>(latencies.size());
}

}  // namespace

int main(int argc, char** argv) {
    return vh::bench::run_main(argc, argv, [] {
        auto* bench =
            benchmark::RegisterBenchmark("BM_WorkerLatencyBesideASwarm", BM_WorkerLatencyBesideASwarm);
        for (const auto millis : vh::bench::sizes(200, 2000)) bench->Arg(millis);
        vh::bench::report_median(bench);
        bench->Iterations(1);
    });
}
