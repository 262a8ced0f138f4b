// The built program's start: headless on the fake desktop with a new data folder each time,
// from the spawn to the answer of its first request (one typed command the assistant runs
// itself, "volume up"), and the peak resident set at that answer (VmHWM).
//
// VH_START_BEFORE names another build of the program (an older one, say) to compare with: each
// iteration then starts it too, right before this build's, so both see the same machine load,
// and the counters give its medians and this build's as a ratio of them.
//
// 20 starts per program by default (1 in CTest's quick run).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "core/json.hpp"
#include "support/headless_driver.hpp"
#include "support/program_home.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace vh;

constexpr const char* kRequest =
    R"({"id":1,"cmd":"process_intent","args":{"text":"volume up"}})";

struct Start {
    double millis = 0;
    double peak_mib = 0;
};

// The peak resident set so far of a running process, in MiB.
double peak_mib(pid_t pid) {
    const auto status = test::read_file("/proc/" + std::to_string(pid) + "/status");
    const std::size_t at = status ? status->find("VmHWM:") : std::string::npos;
    if (at == std::string::npos) throw std::runtime_error("no VmHWM for the program");
    return std::stod(status->substr(at + 6)) / 1024.0;
}

// One start of `program` on a new data folder, up to the first answer; then the program is
// let run to its end (outside the figures).
Start start_once(const std::string& program) {
    test::ProgramHome home;
    test::DriverOptions options = home.options();
    options.program = program;
    const auto began = std::chrono::steady_clock::now();
    test::HeadlessDriver driver(options);
    if (!driver.send(kRequest)) throw std::runtime_error(program + " stopped reading");
    for (;;) {
        const auto line = driver.read_line();
        if (!line) throw std::runtime_error(program + " gave no answer");
        const Json parsed = Json::parse(*line, nullptr, false);
        if (parsed.is_object() && parsed.value("id", -1) == 1) {
            if (!parsed.value("ok", false)) throw std::runtime_error("refused: " + *line);
            break;
        }
    }
    Start start;
    start.millis =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began)
            .count();
    start.peak_mib = peak_mib(driver.pid());
    const test::DriverEnd end = driver.wait();
    if (end.exit_code != 0) throw std::runtime_error(program + " ended badly: " + end.err);
    return start;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::optional<std::string> before_program() {
    const char* path = std::getenv("VH_START_BEFORE");
    if (path == nullptr || *path == '\0') return std::nullopt;
    return std::string(path);
}

void BM_HeadlessStart(benchmark::State& state) {
    const auto before = before_program();
    std::vector<double> millis, peaks, before_millis, before_peaks;
    for (auto _ : state) {
        if (before) {
            const Start old = start_once(*before);
            before_millis.push_back(old.millis);
            before_peaks.push_back(old.peak_mib);
        }
        const Start now = start_once(VH_MAIN_BINARY);
        millis.push_back(now.millis);
        peaks.push_back(now.peak_mib);
        state.SetIterationTime(now.millis / 1000.0);
    }
    state.counters["start_ms"] = median(millis);
    state.counters["peak_mib"] = median(peaks);
    if (before) {
        state.counters["before_start_ms"] = median(before_millis);
        state.counters["before_peak_mib"] = median(before_peaks);
        state.counters["start_ratio"] = median(millis) / median(before_millis);
        state.counters["peak_ratio"] = median(peaks) / median(before_peaks);
    }
}

}  // namespace

int main(int argc, char** argv) {
    return vh::bench::run_main(argc, argv, [] {
        benchmark::RegisterBenchmark("BM_HeadlessStart", BM_HeadlessStart)
            ->Iterations(vh::bench::small_only() ? 1 : 20)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    });
}
