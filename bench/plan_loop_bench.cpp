// The plan step loop over a 1,000-step plan whose commands a ScriptedCommandShell answers at
// once, with a temporary file store (each step writes its execution record and its latency
// sample), an application whose backend drops the events, and the console sink dropped. What is
// measured is the loop's own work per step: the four checks, the progress report, two events,
// two write-backs and the two store writes. Target: under 1 ms median per step.

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>

#include "app_state.hpp"
#include "control/task_manager.hpp"
#include "database/db.hpp"
#include "diag/diag.hpp"
#include "planner/planner_engine.hpp"
#include "platform/fake/fake_secret_protector.hpp"
#include "platform/fake/map_env.hpp"
#include "platform/fake/scripted_command_shell.hpp"
#include "platform/files.hpp"
#include "bench_support.hpp"
#include "dropping_backend.hpp"

namespace {

void BM_PlanSteps(benchmark::State& state) {
    const auto steps = static_cast<std::size_t>(state.range(0));
    auto dir = vh::platform::make_private_temp_dir("vh-plan-bench-");
    if (!dir) {
        state.SkipWithError(dir.error().c_str());
        return;
    }
    auto db = vh::database::Database::open(
        (dir->path() / "vorn_halvex_os.db").string(),
        vh::database::OpenOptions{
            .secret_protector = std::make_shared<vh::platform::fake::FakeSecretProtector>(),
            .env = std::make_shared<vh::platform::fake::MapEnv>()});
    if (!db) {
        state.SkipWithError(db.error().c_str());
        return;
    }
    auto app_state = std::make_shared<vh::app_state::AppState>();
    app_state->db = std::make_shared<vh::Guarded<vh::database::Database>>(std::move(*db));
    vh::shell::AppHandle app(std::make_shared<vh::bench::DroppingBackend>(),
                             vh::platform::Platform{},
                             {{std::type_index(typeid(vh::app_state::AppState)), app_state}});
    auto shell = std::make_shared<vh::platform::fake::ScriptedCommandShell>();
    shell->add_rule("run", vh::platform::fake::finished(0, "done\n"));
    shell->add_rule("check", vh::platform::fake::finished(0));

    vh::planner::Plan plan{"bench", {}};
    for (std::size_t i = 0; i < steps; ++i) {
        plan.steps.push_back({"step " + std::to_string(i), "d", "Pending", "run", "check"});
    }
    vh::planner::PlannerEngine engine;
    engine.services.tasks = std::make_shared<vh::control::TaskManager>();
    engine.services.command_shell = shell;
    engine.services.start = [](std::function<void()> loop) { loop(); };

    const auto previous = vh::diag::set_sink([](vh::diag::Stream, std::string_view) {});
    double total_ms = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        engine.execute_plan(plan, app);
        total_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                              start)
                        .count();
    }
    vh::diag::set_sink(previous);
    state.counters["per_step_ms"] =
        total_ms / (static_cast<double>(steps) * static_cast<double>(state.iterations()));
}

}  // namespace

int main(int argc, char** argv) {
    return vh::bench::run_main(argc, argv, [] {
        auto* bench = benchmark::RegisterBenchmark("BM_PlanSteps", BM_PlanSteps);
        for (const auto size : vh::bench::sizes(100, 1000)) bench->Arg(size);
        vh::bench::report_median(bench);
    });
}
