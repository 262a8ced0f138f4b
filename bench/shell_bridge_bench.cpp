// The page bridge of the desktop shell on the real GTK/WebKitGTK backend, in-process under an X
// server, with the X tests' shell fixture:
// - a page's synchronous invoke of a no-op command: the interval between the arrivals of
//   back-to-back awaited calls at the command handler, one full page -> command -> page cycle
//   (WebKit coarsens the page's own clock to 1 ms, too coarse for it);
// - an event to a page listener that answers with an invoke, from emit() to the answer's
//   arrival at the handler, one event at a time;
// - a stream of events emitted by a worker thread, until the page reports the last one, with
//   their order and count checked;
// - a new window, from the create call until its page reports DOMContentLoaded.
// Batches report their p50 and p99 in milliseconds. The application runs on the main thread
// (GTK's), the benchmarks on the fixture's driver thread. Nothing is measured without DISPLAY.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench_support.hpp"
#include "xvfb/gtk_shell_fixture.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* kBridge = "const B = window.__HALVEX_BRIDGE__;";

// Calls and events per batch; CI's quick run takes 100 of each. A new window costs a web
// process start (about 0.4 s), so that quick run opens only 20 of them.
int count(int full) { return vh::bench::small_only() ? 100 : full; }

// A plain page for the configured windows; a created window's page reports DOMContentLoaded.
vh::test::Pages bench_pages() {
    const std::string plain =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>bench</title></head>"
        "<body>bench</body></html>";
    return {
        {"/index.html", plain},
        {"/command_center.html", plain},
        {"/dev_console.html", plain},
        {"/bench_window.html",
         "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>window</title><script>"
         "document.addEventListener('DOMContentLoaded', () =>"
         "  window.__HALVEX_BRIDGE__.core.invoke('page_ready'));"
         "</script></head><body>window</body></html>"},
    };
}

// A command that reached the handler, with the time it arrived.
struct Arrival {
    std::string command;
    vh::Json args;
    std::string window;
    Clock::time_point at;
};

// The reporting commands' arrivals, in order, for the driver thread to wait on.
class Arrivals {
public:
    void push(Arrival arrival) {
        {
            const std::lock_guard lock(mutex_);
            queue_.push_back(std::move(arrival));
        }
        changed_.notify_all();
    }

    // The next arrival, or none within the limit.
    std::optional<Arrival> next(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, limit, [&] { return !queue_.empty(); })) return std::nullopt;
        Arrival arrival = std::move(queue_.front());
        queue_.pop_front();
        return arrival;
    }

    void clear() {
        const std::lock_guard lock(mutex_);
        queue_.clear();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Arrival> queue_;
};

Arrivals& arrivals() {
    static Arrivals shared;
    return shared;
}

// When each `noop` reached the handler.
class NoopStamps {
public:
    void stamp(Clock::time_point at) {
        const std::lock_guard lock(mutex_);
        stamps_.push_back(at);
    }

    // The stamps so far, leaving none behind.
    std::vector<Clock::time_point> take() {
        const std::lock_guard lock(mutex_);
        return std::exchange(stamps_, {});
    }

private:
    std::mutex mutex_;
    std::vector<Clock::time_point> stamps_;
};

NoopStamps& noop_stamps() {
    static NoopStamps shared;
    return shared;
}

// `noop` answers null at once; `ack`, `page_ready` and `stream_done` are recorded, then
// answered null. Anything else is not taken.
bool bench_commands(vh::shell::InvokeCall call, vh::shell::AppHandle&) {
    const auto at = Clock::now();
    if (call.command == "noop") {
        noop_stamps().stamp(at);
        call.responder.resolve(nullptr);
        return true;
    }
    if (call.command != "ack" && call.command != "page_ready" && call.command != "stream_done") {
        return false;
    }
    const vh::shell::Responder responder = call.responder;
    arrivals().push({std::move(call.command), std::move(call.args), std::move(call.window), at});
    responder.resolve(nullptr);
    return true;
}

vh::shell::AppHandle* g_app = nullptr;

double milliseconds(Clock::duration span) {
    return std::chrono::duration<double, std::milli>(span).count();
}

// Nearest-rank percentile of unsorted samples.
double percentile(std::vector<double> samples, double fraction) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    const auto rank = static_cast<std::size_t>(std::ceil(fraction * samples.size()));
    return samples[std::clamp<std::size_t>(rank, 1, samples.size()) - 1];
}

void report_percentiles(benchmark::State& state, const std::vector<double>& samples_ms) {
    state.counters["p50_ms"] = percentile(samples_ms, 0.50);
    state.counters["p99_ms"] = percentile(samples_ms, 0.99);
    state.counters["max_ms"] = percentile(samples_ms, 1.0);
}

// Runs a script in main; a failure ends the benchmark with the error.
std::optional<vh::Json> run_in_main(benchmark::State& state, const std::string& body) {
    auto result = vh::test::eval(*g_app, "main", std::string(kBridge) + body);
    if (!result) {
        state.SkipWithError(result.error().c_str());
        return std::nullopt;
    }
    return *result;
}

// One batch of sequential awaited invokes of `noop` (one more than the round trips, so each
// round trip is the gap between two arrivals); a few untimed calls first.
void bm_invoke_round_trip(benchmark::State& state) {
    const int round_trips = count(1000);
    if (!run_in_main(state, "for (let i = 0; i < 20; ++i) await B.core.invoke('noop');"
                            "return true;")) {
        return;
    }
    for (auto _ : state) {
        (void)noop_stamps().take();
        if (!run_in_main(state, "for (let i = 0; i <= " + std::to_string(round_trips) +
                                    "; ++i) await B.core.invoke('noop');"
                                    "return true;")) {
            return;
        }
        const auto stamps = noop_stamps().take();
        if (stamps.size() != static_cast<std::size_t>(round_trips) + 1) {
            state.SkipWithError("the handler did not see every call");
            return;
        }
        std::vector<double> samples;
        for (std::size_t i = 1; i < stamps.size(); ++i) {
            samples.push_back(milliseconds(stamps[i] - stamps[i - 1]));
        }
        state.SetIterationTime(milliseconds(stamps.back() - stamps.front()) / 1000.0);
        report_percentiles(state, samples);
    }
    state.counters["calls"] = round_trips;
}

// Events one at a time: emit(), the page listener invokes `ack` with the event's number, and
// the time is taken when the ack reaches the handler.
void bm_event_acknowledged(benchmark::State& state) {
    const int events = count(1000);
    if (!run_in_main(state, "window.__unlistenPing = await B.event.listen('bench_ping',"
                            "  e => B.core.invoke('ack', {seq: e.payload.seq}));"
                            "return true;")) {
        return;
    }
    arrivals().clear();
    for (auto _ : state) {
        std::vector<double> samples;
        for (int seq = 0; seq < events; ++seq) {
            const auto start = Clock::now();
            g_app->emit("bench_ping", vh::OrderedJson{{"seq", seq}});
            const auto ack = arrivals().next(5s);
            if (!ack || ack->command != "ack" || ack->args.value("seq", -1) != seq) {
                state.SkipWithError("an event was not acknowledged in order");
                return;
            }
            samples.push_back(milliseconds(ack->at - start));
        }
        double total = 0;
        for (const double sample : samples) total += sample;
        state.SetIterationTime(total / 1000.0);
        report_percentiles(state, samples);
    }
    state.counters["events"] = events;
    (void)run_in_main(state, "window.__unlistenPing(); return true;");
}

// A worker thread emits the numbered events back to back; the page checks each arrives in
// order and, on the last one, invokes `stream_done` with what it saw.
void bm_event_stream(benchmark::State& state) {
    const int events = vh::bench::small_only() ? 100 : 5000;
    const std::string listen =
        "window.__stream = {next: 0, received: 0, inOrder: true};"
        "window.__unlistenStream = await B.event.listen('bench_seq', e => {"
        "  const s = window.__stream;"
        "  if (e.payload.seq !== s.next) s.inOrder = false;"
        "  s.next = e.payload.seq + 1; s.received += 1;"
        "  if (e.payload.seq === " + std::to_string(events - 1) + ")"
        "    B.core.invoke('stream_done', {received: s.received, inOrder: s.inOrder}); });"
        "return true;";
    arrivals().clear();
    for (auto _ : state) {
        if (!run_in_main(state, listen)) return;
        const auto start = Clock::now();
        std::thread worker([events] {
            for (int seq = 0; seq < events; ++seq) {
                g_app->emit("bench_seq", vh::OrderedJson{{"seq", seq}});
            }
        });
        worker.join();
        const auto done = arrivals().next(20s);
        if (!done || done->command != "stream_done") {
            state.SkipWithError("the last event never reached the page");
            return;
        }
        if (done->args.value("received", 0) != events || !done->args.value("inOrder", false)) {
            state.SkipWithError(("events lost or out of order: " + done->args.dump()).c_str());
            return;
        }
        const double elapsed = milliseconds(done->at - start);
        state.SetIterationTime(elapsed / 1000.0);
        state.counters["within_1s"] = elapsed < 1000.0 ? 1 : 0;
        if (!run_in_main(state, "window.__unlistenStream(); return true;")) return;
    }
    state.counters["events"] = events;
}

// Each iteration opens a new window on the reporting page and closes it afterwards.
void bm_window_to_dom_content_loaded(benchmark::State& state) {
    arrivals().clear();
    std::vector<double> samples;
    int serial = 0;
    for (auto _ : state) {
        vh::shell::WindowOptions options;
        options.label = "bench_window_" + std::to_string(serial++);
        options.page = "bench_window.html";
        options.title = "bench window";
        options.width = 400;
        options.height = 300;
        options.focused = false;
        const auto start = Clock::now();
        auto window = g_app->create_window(options);
        if (!window) {
            state.SkipWithError(window.error().c_str());
            return;
        }
        const auto ready = arrivals().next(20s);
        if (!ready || ready->command != "page_ready" || ready->window != options.label) {
            state.SkipWithError("the new window's page never reported DOMContentLoaded");
            return;
        }
        const double elapsed = milliseconds(ready->at - start);
        samples.push_back(elapsed);
        state.SetIterationTime(elapsed / 1000.0);
        if (auto closed = window->close(); !closed) {
            state.SkipWithError(closed.error().c_str());
            return;
        }
    }
    report_percentiles(state, samples);
}

void register_benchmarks() {
    for (auto* bench : {
             benchmark::RegisterBenchmark("invoke_round_trip", bm_invoke_round_trip),
             benchmark::RegisterBenchmark("event_to_acknowledging_invoke",
                                          bm_event_acknowledged),
             benchmark::RegisterBenchmark("event_stream_from_worker", bm_event_stream),
         }) {
        bench->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("window_to_dom_content_loaded", bm_window_to_dom_content_loaded)
        ->UseManualTime()
        ->Iterations(vh::bench::small_only() ? 20 : 200)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
    if (!vh::test::have_display()) {
        std::fprintf(stderr, "shell_bridge_bench: no X display, nothing measured\n");
        return 0;
    }
    int result = 1;
    bool drove = false;
    try {
        vh::test::GtkShellRun run(bench_pages(), bench_commands);
        const int code = run.run([&](vh::shell::AppHandle& app) {
            if (!vh::test::wait_for_page(app, "main")) {
                std::fprintf(stderr, "shell_bridge_bench: the main page never loaded\n");
                return;
            }
            drove = true;
            g_app = &app;
            result = vh::bench::run_main(argc, argv, register_benchmarks);
            g_app = nullptr;
        });
        if (code != 0) std::fprintf(stderr, "shell_bridge_bench: the shell ended with %d\n", code);
        if (!drove || code != 0) return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "shell_bridge_bench: %s\n", error.what());
        return 1;
    }
    return result;
}
