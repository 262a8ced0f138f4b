// get_yesterday_history over three Chromium History files of 100k pages each and a Firefox
// places.sqlite of 100k places with 200k visits, visits spread over 10 days. Target: under
// 400 ms median, with every private copy gone afterwards. With VH_BENCH_SMALL set, 1k rows per
// file.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "environment_awareness/browser_context_engine.hpp"
#include "platform/fake/fake_platform.hpp"
#include "platform/files.hpp"
#include "support/browser_history_files.hpp"
#include "bench_support.hpp"

namespace {

namespace fs = std::filesystem;
namespace browser = vh::environment_awareness::browser_context_engine;
using namespace std::chrono_literals;

const vh::test::WallTime kNow = vh::platform::fake::FakeClock::kStartSystemTime;

// The i-th of n visits, spread evenly over the last 10 days.
vh::test::WallTime visit_time(std::int64_t i, std::int64_t n) {
    return kNow - std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::hours(24 * 10) * (static_cast<double>(i) / n));
}

std::string url(std::string_view site, std::int64_t i) {
    return "https://www." + std::string(site) + ".example/articles/2024/section-" +
           std::to_string(i % 97) + "/page-" + std::to_string(i) + "?ref=home&utm=bench";
}

// The four browsers' files under a home folder.
void write_files(const fs::path& home, std::int64_t rows) {
    const fs::path config = home / ".config";
    const std::pair<const char*, fs::path> chromium[] = {
        {"chrome", config / "google-chrome/Default/History"},
        {"edge", config / "microsoft-edge/Default/History"},
        {"brave", config / "BraveSoftware/Brave-Browser/Default/History"},
    };
    for (const auto& [site, file] : chromium) {
        std::vector<vh::test::ChromiumRow> pages;
        pages.reserve(static_cast<std::size_t>(rows));
        for (std::int64_t i = 0; i < rows; ++i) {
            pages.push_back({url(site, i), "A page title number " + std::to_string(i),
                             vh::test::chromium_time(visit_time(i, rows))});
        }
        vh::test::write_chromium_history(file, pages);
    }
    std::vector<vh::test::FirefoxPlace> places;
    places.reserve(static_cast<std::size_t>(rows));
    for (std::int64_t i = 0; i < rows; ++i) {
        places.push_back({url("firefox", i),
                          "A page title number " + std::to_string(i),
                          {vh::test::firefox_time(visit_time(i, rows)),
                           vh::test::firefox_time(visit_time((i * 7919) % rows, rows))}});
    }
    vh::test::write_firefox_places(home / ".mozilla/firefox/bench.default-release/places.sqlite",
                                   places);
}

void bm_yesterday_history(benchmark::State& state) {
    auto home = vh::platform::make_private_temp_dir("vh-history-bench-home-");
    auto tmp = vh::platform::make_private_temp_dir("vh-history-bench-tmp-");
    if (!home || !tmp) {
        state.SkipWithError("no temporary folder");
        return;
    }
    write_files(home->path(), state.range(0));
    // The private copies go under this folder, so what they leave behind can be seen.
    ::setenv("TMPDIR", tmp->path().c_str(), 1);

    auto fakes = vh::platform::fake::make_fake_platform();
    fakes.env->set("HOME", home->path().string());
    const browser::BrowserContextEngine engine(
        browser::BrowserContextServices{fakes.platform(), nullptr, nullptr});
    std::size_t entries = 0;
    for (auto _ : state) {
        const auto history = engine.get_yesterday_history();
        entries = history.size();
        benchmark::DoNotOptimize(history.data());
    }
    ::unsetenv("TMPDIR");
    state.counters["entries"] = static_cast<double>(entries);
    if (entries != 400) state.SkipWithError("expected 100 entries from each of four sources");
    if (!fs::is_empty(tmp->path())) state.SkipWithError("a private copy was left behind");
}

}  // namespace

int main(int argc, char** argv) {
    return vh::bench::run_main(argc, argv, [] {
        auto* bench = benchmark::RegisterBenchmark("get_yesterday_history", bm_yesterday_history);
        for (const std::int64_t rows : vh::bench::sizes(1'000, 100'000)) bench->Arg(rows);
        vh::bench::report_median(bench);
    });
}
