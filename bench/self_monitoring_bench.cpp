// The self-monitoring reads the pages poll, on a file store with 1M latency samples (10k in the
// quick run), 10,000 graph edges, 10,000 self-improvement rows and 10,000 memories:
// the body of get_system_stats (the health report under the store's lock), get_current_state
// (the self-model, which runs on the event-loop thread) and the body of get_mission_control_data
// (the machine readings, then the dashboard members under the store's lock). The machine facts
// are the Linux ones, as in the program.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "app_state.hpp"
#include "bench_support.hpp"
#include "consciousness/self_model.hpp"
#include "core/guarded.hpp"
#include "database/db.hpp"
#include "intelligence/health_monitor.hpp"
#include "ipc/dashboard_commands.hpp"
#include "platform/fake/fake_platform.hpp"
#include "platform/fake/fake_secret_protector.hpp"
#include "platform/fake/map_env.hpp"
#include "platform/files.hpp"
#include "platform/linux/linux_machine_info.hpp"
#include "planner/planner_engine.hpp"

namespace {

using vh::Result;
using vh::database::Database;

// Rows made by SQLite itself from a counter; the counts are this program's constants.
std::string counted(std::int64_t count, const std::string& insert, const std::string& select) {
    return insert + " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
           std::to_string(count) + ") " + select + " FROM n";
}

Result<void> fill(Database& db, std::int64_t samples) {
    const std::string statements[] = {
        counted(samples, "INSERT INTO performance_metrics (metric_name, value_ms)",
                "SELECT CASE i % 4 WHEN 0 THEN 'wake_word' WHEN 1 THEN 'action_execution' "
                "WHEN 2 THEN 'groq_api' ELSE 'intent_resolution' END, i % 2000"),
        counted(10'001, "INSERT OR IGNORE INTO nodes (id, label, node_type)",
                "SELECT 'n' || i, 'Node ' || i, 'concept'"),
        counted(10'000, "INSERT OR IGNORE INTO edges (from_id, to_id, relation)",
                "SELECT 'n' || i, 'n' || (i + 1), 'Related'"),
        counted(10'000,
                "INSERT INTO self_improvement_stats (command_name, success_count, fail_count)",
                "SELECT 'command ' || i, i % 7, i % 3"),
        counted(10'000, "INSERT INTO memories (content)", "SELECT 'memory number ' || i"),
    };
    auto transaction = vh::database::Transaction::begin(db);
    if (!transaction) return vh::err(transaction.error());
    for (const std::string& sql : statements) {
        if (auto done = db.execute(sql); !done) return done;
    }
    return transaction->commit();
}

struct Fixture {
    vh::platform::TempDir dir;
    vh::app_state::AppState state;
    vh::platform::Platform platform;
};

Result<Fixture*> fixture_for(std::int64_t samples) {
    static std::map<std::int64_t, std::unique_ptr<Fixture>> fixtures;
    auto& slot = fixtures[samples];
    if (!slot) {
        auto dir = vh::platform::make_private_temp_dir("vh-bench-self-");
        if (!dir) return vh::err(dir.error());
        vh::database::OpenOptions options{
            std::make_shared<vh::platform::fake::FakeSecretProtector>(),
            std::make_shared<vh::platform::fake::MapEnv>()};
        auto db = Database::open((dir->path() / "vorn_halvex_os.db").string(), std::move(options));
        if (!db) return vh::err(db.error());
        if (auto filled = fill(*db, samples); !filled) return vh::err(filled.error());
        slot = std::make_unique<Fixture>();
        slot->dir = std::move(dir).value();
        slot->state.db = std::make_shared<vh::Guarded<Database>>(std::move(db).value());
        slot->state.planner = std::make_shared<vh::planner::PlannerEngine>();
        slot->platform = vh::platform::fake::make_fake_platform().platform();
        slot->platform.machine_info = std::make_shared<vh::platform::LinuxMachineInfo>();
    }
    return slot.get();
}

void bm_system_stats(benchmark::State& state) {
    auto fixture = fixture_for(state.range(0));
    if (!fixture) {
        state.SkipWithError(fixture.error().c_str());
        return;
    }
    for (auto _ : state) {
        auto db = (*fixture)->state.db->lock();
        const auto report =
            vh::intelligence::health_monitor::capture_health_metrics(**db, (*fixture)->platform);
        benchmark::DoNotOptimize(report.groq_latency_ms);
    }
}

void bm_current_state(benchmark::State& state) {
    auto fixture = fixture_for(state.range(0));
    if (!fixture) {
        state.SkipWithError(fixture.error().c_str());
        return;
    }
    for (auto _ : state) {
        const auto current =
            vh::consciousness::get_current_state((*fixture)->state, (*fixture)->platform);
        benchmark::DoNotOptimize(current.size());
    }
}

void bm_mission_control(benchmark::State& state) {
    auto fixture = fixture_for(state.range(0));
    if (!fixture) {
        state.SkipWithError(fixture.error().c_str());
        return;
    }
    const vh::platform::Platform& platform = (*fixture)->platform;
    for (auto _ : state) {
        const vh::ipc::MachineReadings readings = vh::ipc::read_machine(platform);
        auto db = (*fixture)->state.db->lock();
        const auto data =
            vh::ipc::mission_control_data(readings, **db, (*fixture)->state, platform);
        benchmark::DoNotOptimize(data.size());
    }
}

}  // namespace

int main(int argc, char** argv) {
    return vh::bench::run_main(argc, argv, [] {
        struct Case {
            const char* name;
            void (*function)(benchmark::State&);
        };
        const Case cases[] = {{"get_system_stats_body", bm_system_stats},
                              {"get_current_state", bm_current_state},
                              {"get_mission_control_data_body", bm_mission_control}};
        for (const Case& c : cases) {
            auto* bench = benchmark::RegisterBenchmark(c.name, c.function);
            bench->ArgName("samples");
            for (const std::int64_t size : vh::bench::sizes(10'000, 1'000'000)) bench->Arg(size);
            vh::bench::report_median(bench);
        }
    });
}
