// ActionBus::dispatch of one request to a no-op handler that answers ready, end to end: the
// printed form, the dispatch line to a null sink, the developer-log entries and events to an
// application whose backend drops them, the history turn, and the three inserts (two
// conversation rows and the execution record). Run over a temporary file store in WAL mode, as
// the program opens it, with a disk sync at every commit, and over an in-memory store.
// Target: under 200 µs median per dispatch with the file store.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "action_bus/action_bus.hpp"
#include "database/db.hpp"
#include "diag/diag.hpp"
#include "platform/fake/fake_secret_protector.hpp"
#include "platform/fake/map_env.hpp"
#include "platform/files.hpp"
#include "platform/linux/system_clock.hpp"
#include "shell/app_handle.hpp"
#include "bench_support.hpp"
#include "dropping_backend.hpp"

namespace {

namespace ab = vh::action_bus;
namespace sh = vh::shell;

class NoOpHandler final : public ab::ActionHandler {
public:
    ab::HandlerResult execute(const ab::ActionRequest&, sh::AppHandle&) override {
        return ab::HandlerResult::ready(ab::ActionResponse::succeeded("done"));
    }
};

// `pragma`, when given, runs once on the store before the loop (a comparison, not the program's
// setting).
void run_dispatches(benchmark::State& state, const std::string& path, const char* pragma) {
    auto db = vh::database::Database::open(
        path, vh::database::OpenOptions{
                  .secret_protector = std::make_shared<vh::platform::fake::FakeSecretProtector>(),
                  .env = std::make_shared<vh::platform::fake::MapEnv>()});
    if (!db) {
        state.SkipWithError(db.error().c_str());
        return;
    }
    if (pragma != nullptr && !db->execute(pragma)) {
        state.SkipWithError("the pragma failed");
        return;
    }
    auto shared = std::make_shared<vh::Guarded<vh::database::Database>>(std::move(*db));
    auto conversation =
        std::make_shared<vh::Guarded<vh::conversation_context::ConversationContext>>();
    const auto previous_sink = vh::diag::set_sink([](vh::diag::Stream, std::string_view) {});
    {
        ab::ActionBus bus(shared, conversation, std::make_shared<vh::platform::SystemClock>());
        bus.register_handler(ab::ActionType::DesktopControl, std::make_shared<NoOpHandler>());
        sh::AppHandle app(std::make_shared<vh::bench::DroppingBackend>(), vh::platform::Platform{},
                          {});
        const ab::ActionRequest request{ab::ActionType::DesktopControl,
                                        "app",
                                        "launch_app",
                                        {{"app_name", "chrome"}},
                                        {},
                                        {}};
        for (auto _ : state) {
            auto response = bus.dispatch(request, app);
            benchmark::DoNotOptimize(response.success);
        }
    }
    vh::diag::set_sink(previous_sink);
}

void run_on_file(benchmark::State& state, const char* pragma) {
    auto dir = vh::platform::make_private_temp_dir("vh-bench-bus-");
    if (!dir) {
        state.SkipWithError(dir.error().c_str());
        return;
    }
    run_dispatches(state, (dir->path() / "vorn_halvex_os.db").string(), pragma);
}

// The store as the program opens it.
void bm_dispatch_file(benchmark::State& state) { run_on_file(state, nullptr); }

// The same file store with a sync at every commit, to show what the syncs cost.
void bm_dispatch_file_sync_full(benchmark::State& state) {
    run_on_file(state, "PRAGMA synchronous = FULL");
}

void bm_dispatch_memory(benchmark::State& state) { run_dispatches(state, ":memory:", nullptr); }

}  // namespace

int main(int argc, char** argv) {
    return vh::bench::run_main(argc, argv, [] {
        for (auto* bench : {
                 benchmark::RegisterBenchmark("action_bus_dispatch/file", bm_dispatch_file),
                 benchmark::RegisterBenchmark("action_bus_dispatch/file_sync_full",
                                              bm_dispatch_file_sync_full),
                 benchmark::RegisterBenchmark("action_bus_dispatch/memory", bm_dispatch_memory)}) {
            bench->Unit(benchmark::kMicrosecond);
            if (!vh::bench::small_only()) bench->Repetitions(9)->ReportAggregatesOnly(true);
        }
    });
}
