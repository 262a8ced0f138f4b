// The screen analyzer over 1 MiB of recognised text mixing code, error, title and plain lines
// (16 KiB in CTest's quick run).

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <string_view>

#include "bench_support.hpp"
#include "vision/screen_analyzer.hpp"

namespace {

// Lines of the four kinds, with blank lines between some of them.
std::string mixed_text(std::size_t bytes) {
    constexpr std::array<std::string_view, 8> kLines = {
        "let total = count + 1;",
        "if (total > limit) { return fail(total); }",
        "Error: could not open the configuration file",
        "BUILD SUMMARY",
        "Some notes about the change and what it is for",
        "",
        "} catch (Exception e) {",
        "Build failed after 3 steps",
    };
    std::string text;
    text.reserve(bytes + 64);
    for (std::size_t i = 0; text.size() < bytes; ++i) {
        text += kLines[(i * 5 + i / 8) % kLines.size()];
        text += '\n';
    }
    return text;
}

void bm_analyze(benchmark::State& state) {
    const std::string text = mixed_text(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto analysis = vh::vision::ScreenAnalyzer::analyze(text);
        benchmark::DoNotOptimize(analysis);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}

}  // namespace

int main(int argc, char** argv) {
    return vh::bench::run_main(argc, argv, [] {
        auto* bench = benchmark::RegisterBenchmark("screen_analyzer_analyze", bm_analyze);
        for (const auto bytes : vh::bench::sizes(16 * 1024, 1024 * 1024)) bench->Arg(bytes);
        vh::bench::report_median(bench);
    });
}
