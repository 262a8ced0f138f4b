// utf8_lossy and to_lower over mixed text (ASCII, Greek, emoji) of 64 KiB and 1 MiB.
// With VH_BENCH_SMALL set only the 64 KiB size is registered.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "text/unicode.hpp"
#include "text/utf8.hpp"
#include "bench_support.hpp"

namespace {

constexpr std::size_t kSmall = 64 * 1024;
constexpr std::size_t kLarge = 1024 * 1024;

// Mostly ASCII sentences with Greek words in both cases and emoji mixed in, cut to exactly
// `size` bytes (or just under, on a character boundary).
std::string mixed_text(std::size_t size) {
    static const char* const kPieces[] = {
        "Open the Downloads folder and Play the NEXT track, please. ",
        "ΚΑΛΗΜΕΡΑ Κόσμε, ΤΙ ΚΑΝΕΙΣ σήμερα; ",
        "Set a Timer for 10 Minutes \xF0\x9F\x98\x80\xF0\x9F\x8E\x89 ",
        "ΟΔΟΣ Αθηνάς 42 \xF0\x9F\x9A\x80 ",
    };
    std::string text;
    text.reserve(size + 128);
    for (std::size_t i = 0; text.size() < size; ++i) text += kPieces[i % std::size(kPieces)];
    return vh::text::truncate_utf8(text, size);
}

void bm_utf8_lossy(benchmark::State& state) {
    const std::string text = mixed_text(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::string out = vh::text::utf8_lossy(text);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}

void bm_to_lower(benchmark::State& state) {
    const std::string text = mixed_text(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::string out = vh::text::to_lower(text);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}

}  // namespace

int main(int argc, char** argv) {
    return vh::bench::run_main(argc, argv, [] {
        for (auto* bench : {benchmark::RegisterBenchmark("utf8_lossy", bm_utf8_lossy),
                            benchmark::RegisterBenchmark("to_lower", bm_to_lower)}) {
            for (const std::int64_t size : vh::bench::sizes(kSmall, kLarge)) bench->Arg(size);
            vh::bench::report_median(bench);
        }
    });
}
