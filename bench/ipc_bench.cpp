// Every page call passes through the dispatcher. Two costs: a sync command dispatched
// directly (its console line going nowhere), and one request line through the in-process
// headless driver until its answer line is written.

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <ext/stdio_filebuf.h>
#include <future>
#include <istream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "bench_support.hpp"
#include "diag/diag.hpp"
#include "ipc/dispatch.hpp"
#include "platform/fake/fake_platform.hpp"
#include "shell/app.hpp"
#include "shell/headless/headless_backend.hpp"
#include "shell/headless/recording_backend.hpp"

namespace {

using namespace vh;

// Diagnostics go nowhere while it lives.
class NullDiag {
public:
    NullDiag() : previous_(diag::set_sink([](diag::Stream, std::string_view) {})) {}
    ~NullDiag() { diag::set_sink(std::move(previous_)); }

private:
    diag::Sink previous_;
};

void sync_js_console_log_dispatch(benchmark::State& bench) {
    NullDiag quiet;
    const auto fakes = platform::fake::make_fake_platform();
    auto app = shell::Builder(fakes.platform(), shell::headless::recording_backend())
                   .build(*shell::build_context());
    if (!app) {
        bench.SkipWithError(app.error().c_str());
        return;
    }
    const ipc::CommandRegistry registry = ipc::make_command_registry();
    const Json args = {{"message", "console.log from the page"}};
    std::size_t answered = 0;
    for (auto _ : bench) {
        shell::Responder responder("js_console_log", [&](Result<OrderedJson> outcome) {
            answered += outcome ? 1 : 0;
        });
        const bool handled = ipc::dispatch(
            shell::InvokeCall{"js_console_log", args, "main", std::move(responder)},
            (*app)->handle(), registry);
        benchmark::DoNotOptimize(handled);
    }
    if (answered != static_cast<std::size_t>(bench.iterations())) {
        bench.SkipWithError("a call was not answered");
    }
}

// Counts the driver's output lines and lets the bench wait for the next one.
class OutputCounter {
public:
    bool write(std::string_view) {
        {
            std::lock_guard lock(mutex_);
            ++lines_;
        }
        changed_.notify_one();
        return true;
    }
    void wait_for(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return lines_ >= count; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t lines_ = 0;
};

void headless_request_to_answer(benchmark::State& bench) {
    NullDiag quiet;
    int fds[2];
    if (::pipe(fds) != 0) {
        bench.SkipWithError("no pipe");
        return;
    }
    auto buffer = std::make_shared<__gnu_cxx::stdio_filebuf<char>>(fds[0], std::ios::in);
    auto input = std::shared_ptr<std::istream>(new std::istream(buffer.get()),
                                               [buffer](std::istream* stream) { delete stream; });
    auto output = std::make_shared<OutputCounter>();

    shell::headless::HeadlessOptions options;
    options.input = input;
    options.output = [output](std::string_view line) { return output->write(line); };
    options.monitor = shell::MonitorInfo{1920, 1080, 1.0, 0, 0};
    const auto fakes = platform::fake::make_fake_platform();
    auto app = shell::Builder(fakes.platform(), shell::headless::headless_backend(options))
                   .invoke_handler(ipc::invoke_handler(
                       std::make_shared<const ipc::CommandRegistry>(ipc::make_command_registry())))
                   .build(*shell::build_context());
    if (!app) {
        bench.SkipWithError(app.error().c_str());
        ::close(fds[1]);
        return;
    }
    std::promise<void> ready;
    std::thread loop([&] {
        (*app)->run([&](shell::AppHandle&, shell::RunEvent event) {
            if (event == shell::RunEvent::Ready) ready.set_value();
        });
    });
    ready.get_future().wait();

    const std::string line = R"({"id":1,"cmd":"js_console_log","args":{"message":"hi"}})" "\n";
    std::size_t expected = 0;
    for (auto _ : bench) {
        if (::write(fds[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            bench.SkipWithError("write failed");
            break;
        }
        output->wait_for(++expected);
    }
    ::close(fds[1]);  // end of input ends the run
    loop.join();
}

}  // namespace

int main(int argc, char** argv) {
    return vh::bench::run_main(argc, argv, [] {
        const auto median = [](benchmark::internal::Benchmark* bench) {
            bench->Unit(benchmark::kMicrosecond);
            if (!vh::bench::small_only()) bench->Repetitions(9)->ReportAggregatesOnly(true);
        };
        median(benchmark::RegisterBenchmark("ipc/sync_js_console_log_dispatch",
                                            sync_js_console_log_dispatch));
        median(benchmark::RegisterBenchmark("ipc/headless_request_to_answer",
                                            headless_request_to_answer)
                   ->UseRealTime());
    });
}
