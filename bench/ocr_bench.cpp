// Reading the screen on the X display: capture_and_ocr of the whole first display with one
// window of three text lines in front, and with a full-screen window of 40 lines of 90
// characters, each also split into its steps (capture, PNG at level 1, recognition with its
// decoding); the vision engine's cache hit on a 10 KB text; and an OCR engine taken from the
// pool. Nothing is measured without DISPLAY.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.hpp"
#include "diag/diag.hpp"
#include "platform/png.hpp"
#include "screen_context_engine.hpp"
#include "support/x_test_window.hpp"
#include "vision/ocr_cache.hpp"
#include "vision/vision_engine.hpp"

namespace {

using namespace std::chrono_literals;
namespace platform = vh::platform;

const std::vector<std::string> kThreeLines = {"The quick brown fox jumps over the lazy dog",
                                              "let total = count + 1;", "return total;"};

// 40 lines of 90 characters of plain words and code-like text.
std::vector<std::string> full_screen_lines() {
    const std::string words =
        "int value = compute(alpha, beta) + offset; // the quick brown fox jumps over lazy dogs ";
    std::vector<std::string> lines;
    for (int i = 0; i < 40; ++i) {
        std::string line;
        for (std::size_t j = 0; line.size() < 90; ++j) {
            line += words[(j + static_cast<std::size_t>(i) * 7) % words.size()];
        }
        lines.push_back(std::to_string(i % 10) + line.substr(1));
    }
    return lines;
}

platform::Platform& linux_platform() {
    static platform::Platform made = platform::make_linux_platform();
    return made;
}

// The window for the case: argument 0 the three lines, 1 the full screen.
std::unique_ptr<vh::test::XTestWindow> front_window(std::int64_t which) {
    vh::test::XTestWindowOptions options;
    options.title = "vh-ocr-bench";
    if (which == 0) {
        options.width = 1000;
        options.height = 300;
        options.lines = kThreeLines;
        options.font_px = 28;
    } else {
        options.x = 0;
        options.y = 0;
        options.width = 1920;
        options.height = 1080;
        options.lines = full_screen_lines();
        options.font_px = 14;
    }
    auto window = vh::test::XTestWindow::create(options);
    // The first exposure draws the text.
    std::this_thread::sleep_for(300ms);
    return window;
}

const char* case_label(std::int64_t which) { return which == 0 ? "three_lines" : "full_screen"; }

void bm_capture_and_ocr(benchmark::State& state) {
    const auto window = front_window(state.range(0));
    if (!window) return state.SkipWithError("no test window");
    vh::screen_context_engine::ScreenContextEngine engine(linux_platform());
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = engine.capture_and_ocr();
        if (text.empty()) state.SkipWithError("nothing recognised");
        bytes = text.size();
    }
    state.SetLabel(case_label(state.range(0)));
    state.counters["text_bytes"] = static_cast<double>(bytes);
}

platform::DisplayInfo first_display() {
    return linux_platform().screen->list_displays()->front();
}

void bm_capture(benchmark::State& state) {
    const auto window = front_window(state.range(0));
    const auto display = first_display();
    for (auto _ : state) {
        auto picture = linux_platform().screen->capture(display);
        if (!picture) state.SkipWithError(picture.error().c_str());
        benchmark::DoNotOptimize(picture);
    }
    state.SetLabel(case_label(state.range(0)));
}

void bm_png(benchmark::State& state) {
    const auto window = front_window(state.range(0));
    const auto picture = linux_platform().screen->capture(first_display());
    if (!picture) return state.SkipWithError(picture.error().c_str());
    for (auto _ : state) {
        auto png = platform::encode_png(*picture, 1);
        if (!png) state.SkipWithError(png.error().c_str());
        benchmark::DoNotOptimize(png);
    }
    state.SetLabel(case_label(state.range(0)));
}

void bm_recognize(benchmark::State& state) {
    const auto window = front_window(state.range(0));
    const auto picture = linux_platform().screen->capture(first_display());
    if (!picture) return state.SkipWithError(picture.error().c_str());
    const auto png = platform::encode_png(*picture, 1);
    if (!png) return state.SkipWithError(png.error().c_str());
    for (auto _ : state) {
        auto engine = linux_platform().ocr_factory->create();
        if (!engine) return state.SkipWithError("no OCR engine");
        auto result = engine->recognize(*png);
        if (!result) state.SkipWithError(result.error().c_str());
        benchmark::DoNotOptimize(result);
    }
    state.SetLabel(case_label(state.range(0)));
}

// The cache hit of the vision engine: a lock, a clock reading, a console line to a sink that
// drops it and a copy of the text.
void bm_cached_screen_text(benchmark::State& state) {
    const auto previous = vh::diag::set_sink([](vh::diag::Stream, std::string_view) {});
    auto clock = linux_platform().clock;
    vh::vision::VisionEngine engine(nullptr, nullptr, clock);
    // One run lasts well under the three seconds the entry stays fresh.
    vh::vision::set_cached_ocr(*clock, std::string(10 * 1024, 'x'));
    for (auto _ : state) {
        auto text = engine.capture_screen_text();
        if (text.size() != 10 * 1024) state.SkipWithError("the cache missed");
        benchmark::DoNotOptimize(text);
    }
    vh::vision::invalidate_cache();
    vh::diag::set_sink(previous);
}

// An engine from the pool: the first create pays tesseract's start, the later ones reuse it.
void bm_pooled_engine(benchmark::State& state) {
    (void)linux_platform().ocr_factory->create();
    for (auto _ : state) {
        auto engine = linux_platform().ocr_factory->create();
        if (!engine) state.SkipWithError("no OCR engine");
        benchmark::DoNotOptimize(engine);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0' || !linux_platform().screen) {
        std::fprintf(stderr, "ocr_bench: no X display, nothing measured\n");
        return 0;
    }
    if (!linux_platform().ocr_factory || !linux_platform().ocr_factory->create()) {
        std::fprintf(stderr, "ocr_bench: no tesseract engine, nothing measured\n");
        return 0;
    }
    return vh::bench::run_main(argc, argv, [] {
        const auto cases = vh::bench::sizes(0, 1);
        using Function = void (*)(benchmark::State&);
        const std::pair<const char*, Function> steps[] = {{"capture_and_ocr", bm_capture_and_ocr},
                                                          {"capture", bm_capture},
                                                          {"png_level_1", bm_png},
                                                          {"recognize", bm_recognize}};
        for (const auto& [label, function] : steps) {
            auto* bench = benchmark::RegisterBenchmark(label, function);
            for (const auto which : cases) bench->Arg(which);
            vh::bench::report_median(bench);
        }
        benchmark::RegisterBenchmark("cached_screen_text_10kb", bm_cached_screen_text)
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(vh::bench::small_only() ? 1 : 9)
            ->ReportAggregatesOnly(!vh::bench::small_only());
        benchmark::RegisterBenchmark("pooled_engine", bm_pooled_engine)
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(vh::bench::small_only() ? 1 : 9)
            ->ReportAggregatesOnly(!vh::bench::small_only());
    });
}
