// page_text_from_html over a 2 MiB page of markup, text and white space (the most the page
// fetch reads). Target: under 20 ms median. With VH_BENCH_SMALL set, a 64 KiB page only.

#include <benchmark/benchmark.h>

#include <string>

#include "environment_awareness/browser_text.hpp"
#include "bench_support.hpp"

namespace {

constexpr std::int64_t kSmall = 64 * 1024;
constexpr std::int64_t kLarge = 2 * 1024 * 1024;

// Markup-heavy like a real page: scripts and attributes between short runs of text, so most of
// the bytes are tags and the text comes out only after long stretches.
std::string page(std::size_t size) {
    static const char* const kPieces[] = {
        "<div class=\"row\" data-id=\"42\"><script>var x = a < b;</script>",
        "<p>Read the \xC3\xA9t\xC3\xA9 article\t\n  on\xC2\xA0the news \xF0\x9F\x98\x80</p>",
        "<a href=\"https://example.com/a?b=c&amp;d\">link</a>\n\n    ",
        "<span style=\"color: red\"></span></div>",
    };
    std::string html;
    html.reserve(size + 256);
    for (std::size_t i = 0; html.size() < size; ++i) html += kPieces[i % std::size(kPieces)];
    html.resize(size);
    return html;
}

void bm_page_text_from_html(benchmark::State& state) {
    const std::string html = page(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::string text =
            vh::environment_awareness::browser_context_engine::page_text_from_html(html);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(html.size()));
}

}  // namespace

int main(int argc, char** argv) {
    return vh::bench::run_main(argc, argv, [] {
        auto* bench = benchmark::RegisterBenchmark("page_text_from_html", bm_page_text_from_html);
        for (const std::int64_t size : vh::bench::sizes(kSmall, kLarge)) bench->Arg(size);
        vh::bench::report_median(bench);
    });
}
