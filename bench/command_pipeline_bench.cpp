// A typed command from its text to its reply, in-process: process_intent over the program's own
// state (the real intent engine, handlers, arbitrator and store) with the desktop, processes
// and clock faked, speech never speaking and a language model that answers at once. The store
// is a file in tmpfs or on disk. Reported: the latency percentiles of the corpus, commands per
// second with one and with four submitters, SQLite statements per command, and the thread count
// after a long run. The command arbitrator's own overhead is measured apart, keyless, keyed and
// with eight threads on one key.
// Target: p95 under 20 ms per command, the model excluded.
//
// Two more cases go through the IPC dispatcher as a page's call does. "model_handler": a corpus
// that reaches the action bus's model handler, over the real clock, with a model that answers at
// once (the wait for the answer is the subject). "offline": the offline corpus, idle and then
// with N = workers + 2 typed commands held on the model in the background; the held p95 must
// stay within twice the idle p95.
//
// "long_text": one typed text of 64 KiB to 4 MiB (prose with punctuation, a file name, an
// address and references), through process_intent and its background memory work; the bytes
// per second stay about the same at every size when the cost grows linearly.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <future>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <typeinfo>
#include <utility>
#include <vector>

#include "action_bus/groq_reasoning_handler.hpp"
#include "app_state.hpp"
#include "bench_support.hpp"
#include "command_arbitrator.hpp"
#include "diag/diag.hpp"
#include "dropping_backend.hpp"
#include "intelligence/language_model.hpp"
#include "ipc/command_registry.hpp"
#include "ipc/dispatch.hpp"
#include "platform/linux/system_clock.hpp"
#include "rt/runtime.hpp"
#include "pipeline/resolved_command_pipeline.hpp"
#include "pipeline/typed_entry.hpp"
#include "platform/fake/fake_platform.hpp"
#include "platform/files.hpp"
#include "shell/app_handle.hpp"

namespace {

namespace ab = vh::action_bus;
using Clock = std::chrono::steady_clock;

constexpr std::array<std::string_view, 6> kCorpus = {
    "open notepad",
    "volume up",
    "go to example.com",
    "remember the boiler check is on friday",
    "what is the capital of peru",
    "open chrome and then open notepad",
};

// The corpus without the model: every command is understood offline.
constexpr std::array<std::string_view, 5> kOfflineCorpus = {
    "open notepad",
    "volume up",
    "go to example.com",
    "remember the boiler check is on friday",
    "open chrome and then open notepad",
};

// Texts the intent engine hands to the action bus's model handler.
constexpr std::array<std::string_view, 3> kModelCorpus = {
    "tell me something about foxes",
    "why is the sky blue",
    "how do rainbows form",
};

// The word that marks a background request the held model keeps.
constexpr std::string_view kHeldMark = "riddle";

// Holds every prompt that carries kHeldMark until opened; counts those it holds.
class HeldRequests {
public:
    void hold() {
        std::unique_lock lock(mutex_);
        ++held_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
        --held_;
    }
    // Waits until `count` are held, a minute at most so a fault cannot hang the run; the
    // number held.
    std::size_t wait_held(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::minutes(1), [&] { return held_ >= count; });
        return held_;
    }
    void set_open(bool open) {
        {
            std::lock_guard lock(mutex_);
            open_ = open;
        }
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t held_ = 0;
    bool open_ = false;
};

HeldRequests& held_requests() {
    static HeldRequests held;
    return held;
}

// Answers every prompt at once, so the figures leave the model out: the memory engine's
// requests for a JSON array with an empty one, every other prompt with a sentence. A prompt
// marked as a held background request waits until the benchmark lets it go.
class InstantModel final : public vh::intelligence::LanguageModel {
public:
    vh::Result<std::string> query(std::string_view prompt) override {
        if (prompt.find("JSON array") != std::string_view::npos) return std::string("[]");
        if (prompt.find(kHeldMark) != std::string_view::npos) held_requests().hold();
        return std::string("Lima is the capital of Peru.");
    }
};

class InstantModels final : public vh::intelligence::LanguageModelFactory {
public:
    std::unique_ptr<vh::intelligence::LanguageModel> create(
        const vh::intelligence::GroqSettings&) const override {
        return std::make_unique<InstantModel>();
    }
};

// Tmpfs and Disk on the fake clock; RealClock is the tmpfs store with the system clock, so the
// bus really waits for a pending answer.
enum class Store { Tmpfs, Disk, RealClock };

// The program's state on a fake desktop, with a stored key and the instant model.
struct Assistant {
    vh::platform::TempDir dir;
    vh::platform::fake::FakePlatform fakes = vh::platform::fake::make_fake_platform();
    std::shared_ptr<vh::app_state::AppState> state;
    std::unique_ptr<vh::shell::AppHandle> app;
    std::string error;
    vh::ipc::CommandRegistry registry = vh::ipc::make_command_registry();

    explicit Assistant(Store store) {
        auto made = store == Store::Disk
                        ? vh::platform::make_private_temp_dir("vh-bench-pipeline-")
                        : vh::platform::make_private_temp_dir("/dev/shm", "vh-bench-pipeline-");
        if (!made) {
            error = made.error();
            return;
        }
        dir = std::move(*made);
        vh::app_state::AppStateOptions options;
        options.database_path = (dir.path() / "vorn_halvex_os.db").string();
        options.platform = fakes.platform();
        if (store == Store::RealClock) {
            options.platform.clock = std::make_shared<vh::platform::SystemClock>();
        }
        auto built = vh::app_state::build_app_state(options);
        if (!built) {
            error = built.error();
            return;
        }
        state = *built;
        // Every started program shows up in the process table, so launches verify at once.
        fakes.apps->set_running_default(true);
        auto models = std::make_shared<InstantModels>();
        state->services->language_models = models;
        // The bus's model handler asks the same stand-in.
        state->action_bus->register_handler(
            ab::ActionType::GroqReasoning,
            std::make_shared<ab::GroqReasoningHandler>(state->db, models));
        if (auto db = state->db->lock()) {
            (void)(*db)->set_setting("groq_api_key", "gsk-bench");
            (*db)->count_statements();
        }
        app = std::make_unique<vh::shell::AppHandle>(
            std::make_shared<vh::bench::DroppingBackend>(), fakes.platform(),
            vh::shell::ManagedStates{{typeid(vh::app_state::AppState), state}});
    }

    std::string run(std::string_view text) {
        return vh::pipeline::process_intent(text, *state, *app);
    }

    // The page's road: an IPC call of process_intent; the future gets the reply.
    std::future<std::string> call(std::string_view text) {
        auto promise = std::make_shared<std::promise<std::string>>();
        auto reply = promise->get_future();
        vh::shell::Responder responder("process_intent",
                                       [promise](vh::Result<vh::OrderedJson> outcome) {
                                           promise->set_value(outcome ? outcome->dump()
                                                                      : outcome.error());
                                       });
        vh::shell::InvokeCall invoke{"process_intent", vh::Json{{"text", std::string(text)}},
                                     "main", responder};
        if (!vh::ipc::dispatch(std::move(invoke), *app, registry)) {
            promise->set_value("not handled");
        }
        return reply;
    }

    std::uint64_t statements() {
        auto db = state->db->lock();
        return db ? (*db)->statements_run() : 0;
    }
};

// One assistant per store, shared by the threads of a run and made on first use.
Assistant& assistant(Store store) {
    static std::mutex made;
    static std::array<std::unique_ptr<Assistant>, 3> assistants;
    std::lock_guard lock(made);
    auto& slot = assistants[static_cast<std::size_t>(store)];
    if (!slot) {
        slot = std::make_unique<Assistant>(store);
        // The replies of the corpus, once, so the figures can be read against them.
        if (slot->error.empty()) {
            std::vector<std::string> replies;
            const auto previous = vh::diag::set_sink([](vh::diag::Stream, std::string_view) {});
            std::vector<std::string_view> texts(kCorpus.begin(), kCorpus.end());
            if (store == Store::RealClock) texts.assign(kModelCorpus.begin(), kModelCorpus.end());
            for (std::string_view text : texts) replies.push_back(slot->run(text));
            vh::pipeline::wait_for_reply_threads();
            vh::diag::set_sink(previous);
            for (std::size_t i = 0; i < texts.size(); ++i) {
                vh::diag::err("command_pipeline_bench: '" + std::string(texts[i]) + "' -> '" +
                              replies[i] + "'");
            }
        }
    }
    return *slot;
}

double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    return values[index];
}

std::int64_t thread_count() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("Threads:")) return std::stoll(line.substr(8));
    }
    return -1;
}

// Typed text -> reply over the corpus; state.range(0) selects the store. With several threads,
// each submits its own share of commands at once.
void bm_typed_command(benchmark::State& state) {
    const auto store = static_cast<Store>(state.range(0));
    Assistant& subject = assistant(store);
    if (!subject.error.empty()) {
        state.SkipWithError(subject.error.c_str());
        return;
    }
    const auto previous = vh::diag::set_sink([](vh::diag::Stream, std::string_view) {});
    std::vector<double> latencies_ms;
    const std::uint64_t statements_before = subject.statements();
    std::size_t next = static_cast<std::size_t>(state.thread_index());
    for (auto _ : state) {
        const auto start = Clock::now();
        std::string reply = subject.run(kCorpus[next++ % kCorpus.size()]);
        latencies_ms.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        benchmark::DoNotOptimize(reply.data());
    }
    vh::pipeline::wait_for_reply_threads();
    vh::diag::set_sink(previous);

    using benchmark::Counter;
    state.SetItemsProcessed(state.iterations());
    state.counters["p50_ms"] = Counter(percentile(latencies_ms, 0.50), Counter::kAvgThreads);
    state.counters["p95_ms"] = Counter(percentile(latencies_ms, 0.95), Counter::kAvgThreads);
    state.counters["p99_ms"] = Counter(percentile(latencies_ms, 0.99), Counter::kAvgThreads);
    if (state.threads() == 1 && state.iterations() > 0) {
        // Background memory extraction also writes, so this is an upper bound per command.
        state.counters["statements_per_cmd"] =
            static_cast<double>(subject.statements() - statements_before) /
            static_cast<double>(state.iterations());
    }
}

// Typed text -> reply through the IPC dispatcher, one command at a time, over a corpus; the
// p50/p95/p99 of the wall time from the call to its answer.
void run_calls(benchmark::State& state, Assistant& subject,
               const std::vector<std::string_view>& corpus) {
    std::vector<double> latencies_ms;
    std::size_t next = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        std::string reply = subject.call(corpus[next++ % corpus.size()]).get();
        latencies_ms.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        benchmark::DoNotOptimize(reply.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["p50_ms"] = percentile(latencies_ms, 0.50);
    state.counters["p95_ms"] = percentile(latencies_ms, 0.95);
    state.counters["p99_ms"] = percentile(latencies_ms, 0.99);
}

// The corpus that reaches the model handler, the bus waiting on the real clock.
void bm_model_handler(benchmark::State& state) {
    Assistant& subject = assistant(Store::RealClock);
    if (!subject.error.empty()) {
        state.SkipWithError(subject.error.c_str());
        return;
    }
    const auto previous = vh::diag::set_sink([](vh::diag::Stream, std::string_view) {});
    run_calls(state, subject, {kModelCorpus.begin(), kModelCorpus.end()});
    vh::pipeline::wait_for_reply_threads();
    vh::diag::set_sink(previous);
}

// The offline corpus through the dispatcher; state.range(0) is the number of typed commands
// whose model requests are held in the background meanwhile (0: idle): each leaves its per-turn
// memory work waiting on the model until the run ends.
void bm_offline(benchmark::State& state) {
    Assistant& subject = assistant(Store::Tmpfs);
    if (!subject.error.empty()) {
        state.SkipWithError(subject.error.c_str());
        return;
    }
    const auto previous = vh::diag::set_sink([](vh::diag::Stream, std::string_view) {});
    const auto held = static_cast<std::size_t>(state.range(0));
    HeldRequests& requests = held_requests();
    requests.set_open(false);
    std::vector<std::future<std::string>> background;
    for (std::size_t i = 0; i < held; ++i) {
        background.push_back(subject.call("tell me something about " + std::string(kHeldMark) +
                                          " " + std::to_string(i)));
    }
    const std::size_t held_requests_count = requests.wait_held(held);
    run_calls(state, subject, {kOfflineCorpus.begin(), kOfflineCorpus.end()});
    requests.set_open(true);
    for (auto& reply : background) reply.wait();
    vh::pipeline::wait_for_reply_threads();
    vh::diag::set_sink(previous);
    state.counters["held_commands"] = static_cast<double>(held);
    state.counters["held_requests"] = static_cast<double>(held_requests_count);
}

// A typed text of `bytes` bytes: one sentence repeated, cut at a word boundary.
std::string long_text(std::size_t bytes) {
    static constexpr std::string_view kSentence =
        "Please look at the notes in report.pdf from example.com, it says the garden needs "
        "water on Friday! Then tell me what that means for the tomatoes? ";
    std::string text;
    text.reserve(bytes + kSentence.size());
    while (text.size() + kSentence.size() <= bytes) text += kSentence;
    return text;
}

// One long typed text to its reply and the end of its background work; state.range(0) bytes.
void bm_long_text(benchmark::State& state) {
    Assistant& subject = assistant(Store::Tmpfs);
    if (!subject.error.empty()) {
        state.SkipWithError(subject.error.c_str());
        return;
    }
    const std::string text = long_text(static_cast<std::size_t>(state.range(0)));
    const auto previous = vh::diag::set_sink([](vh::diag::Stream, std::string_view) {});
    for (auto _ : state) {
        std::string reply = subject.run(text);
        vh::pipeline::wait_for_reply_threads();
        // The turn's memory work runs on the blocking pool; the text's cost includes it.
        while (vh::rt::runtime().in_flight() > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        benchmark::DoNotOptimize(reply.data());
    }
    vh::diag::set_sink(previous);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// The thread count before and after a long run of commands, once every reply thread ended.
void bm_thread_growth(benchmark::State& state) {
    Assistant& subject = assistant(Store::Tmpfs);
    if (!subject.error.empty()) {
        state.SkipWithError(subject.error.c_str());
        return;
    }
    const auto previous = vh::diag::set_sink([](vh::diag::Stream, std::string_view) {});
    const std::int64_t before = thread_count();
    for (auto _ : state) {
        for (std::int64_t i = 0; i < state.range(0); ++i) {
            benchmark::DoNotOptimize(
                subject.run(kCorpus[static_cast<std::size_t>(i) % kCorpus.size()]));
        }
        vh::pipeline::wait_for_reply_threads();
    }
    vh::diag::set_sink(previous);
    state.counters["threads_before"] = static_cast<double>(before);
    state.counters["threads_after"] = static_cast<double>(thread_count());
}

// The arbitrator around an executor that answers at once: state.range(0) 0 for a keyless
// request, 1 for a keyed one; run with 8 threads, every thread contends for one key.
void bm_arbitrator(benchmark::State& state) {
    static vh::CommandArbitrator arbitrator;
    const ab::ActionRequest keyless{ab::ActionType::GroqReasoning, "llm", "query", {}, {}, {}};
    const ab::ActionRequest keyed{
        ab::ActionType::DesktopControl, "app", "launch_app", {{"app_name", "chrome"}}, {}, {}};
    const ab::ActionRequest& request = state.range(0) == 0 ? keyless : keyed;
    const vh::CommandExecutor executor = [](ab::ActionRequest, std::stop_token) {
        return ab::ActionResponse::succeeded("done");
    };
    const auto previous = vh::diag::set_sink([](vh::diag::Stream, std::string_view) {});
    for (auto _ : state) {
        auto response = arbitrator.arbitrate_and_execute_with(request, executor);
        benchmark::DoNotOptimize(response.success);
    }
    vh::diag::set_sink(previous);
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

int main(int argc, char** argv) {
    return vh::bench::run_main(argc, argv, [] {
        const bool small = vh::bench::small_only();
        for (const Store store : {Store::Tmpfs, Store::Disk}) {
            const std::string name = store == Store::Tmpfs ? "tmpfs" : "disk";
            for (const int threads : {1, 4}) {
                auto* bench = benchmark::RegisterBenchmark(
                    ("command_pipeline/" + name).c_str(), bm_typed_command);
                bench->Arg(static_cast<int>(store))->Threads(threads)->UseRealTime();
                bench->Unit(benchmark::kMillisecond);
                if (small) bench->Iterations(static_cast<benchmark::IterationCount>(kCorpus.size()));
            }
        }
        const auto small_size = [small](benchmark::internal::Benchmark* bench, std::size_t n) {
            bench->UseRealTime()->Unit(benchmark::kMillisecond);
            if (small) bench->Iterations(static_cast<benchmark::IterationCount>(n));
        };
        small_size(benchmark::RegisterBenchmark("command_pipeline/model_handler",
                                                bm_model_handler),
                   kModelCorpus.size());
        const auto held = static_cast<std::int64_t>(vh::rt::runtime().worker_threads() + 2);
        small_size(benchmark::RegisterBenchmark("command_pipeline/offline_idle", bm_offline)
                       ->Arg(0),
                   kOfflineCorpus.size());
        small_size(benchmark::RegisterBenchmark("command_pipeline/offline_held", bm_offline)
                       ->Arg(held),
                   kOfflineCorpus.size());
        benchmark::RegisterBenchmark("command_pipeline/thread_growth", bm_thread_growth)
            ->Arg(small ? 20 : 1000)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        auto* long_texts = benchmark::RegisterBenchmark("command_pipeline/long_text", bm_long_text);
        long_texts->ArgName("bytes")->UseRealTime()->Unit(benchmark::kMillisecond);
        for (const std::int64_t bytes :
             vh::bench::sizes({64 << 10, 256 << 10, 1 << 20, 4 << 20})) {
            long_texts->Arg(bytes);
        }
        if (small) long_texts->Iterations(1);
        for (const int threads : {1, 8}) {
            benchmark::RegisterBenchmark("arbitrator/keyless", bm_arbitrator)
                ->Arg(0)
                ->Threads(threads)
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark("arbitrator/keyed", bm_arbitrator)
                ->Arg(1)
                ->Threads(threads)
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond);
        }
    });
}
