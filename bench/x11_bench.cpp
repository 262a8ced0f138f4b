// One environment snapshot with a window in front that owns PRIMARY and CLIPBOARD, and screen
// capture on the X display: the first display alone, and with PNG encoding at levels 1 and 6. The screen shows a full-size window with text-like content, so the PNG figures are
// those of a busy desktop rather than of an empty black root. Nothing is measured without
// DISPLAY.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "environment_awareness/capture.hpp"
#include "platform/linux/process_runner.hpp"
#include "platform/linux/x11/x11_desktop.hpp"
#include "platform/png.hpp"
#include "bench_support.hpp"
#include "support/x_test_window.hpp"

// Xlib's macros clash with other headers, so it comes last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using vh::platform::x11::X11Desktop;

// A full-screen window of rows of short dark "words" on a light ground, with a coloured band.
class BusyWindow {
public:
    BusyWindow() {
        display_ = XOpenDisplay(nullptr);
        if (display_ == nullptr) return;
        const int screen = DefaultScreen(display_);
        const int width = DisplayWidth(display_, screen);
        const int height = DisplayHeight(display_, screen);
        window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0,
                                      static_cast<unsigned>(width), static_cast<unsigned>(height),
                                      0, 0, 0xF0F0F0);
        XMapRaised(display_, window_);
        XSync(display_, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const GC gc = XCreateGC(display_, window_, 0, nullptr);
        unsigned seed = 12345;
        for (int y = 8; y < height; y += 18) {
            for (int x = 8; x < width;) {
                seed = seed * 1103515245 + 12345;
                const int word = 12 + static_cast<int>((seed >> 16) % 60);
                XSetForeground(display_, gc, (seed >> 8) % 7 == 0 ? 0x2050C0 : 0x202020);
                XFillRectangle(display_, window_, gc, x, y, static_cast<unsigned>(word), 10);
                x += word + 7;
            }
        }
        XSetForeground(display_, gc, 0xCC3333);
        XFillRectangle(display_, window_, gc, 0, 0, static_cast<unsigned>(width), 40);
        XFreeGC(display_, gc);
        XSync(display_, False);
    }
    ~BusyWindow() {
        if (display_ != nullptr) XCloseDisplay(display_);
    }

private:
    Display* display_ = nullptr;
    Window window_ = 0;
};

X11Desktop& desktop() {
    static X11Desktop opened =
        *vh::platform::x11::open_x11_desktop(std::make_shared<vh::platform::LinuxProcessRunner>());
    return opened;
}

vh::platform::DisplayInfo first_display() { return desktop().screen->list_displays()->front(); }

void bm_snapshot(benchmark::State& state) {
    vh::platform::Platform platform;
    platform.window_system = desktop().window_system;
    platform.input = desktop().input;
    platform.clipboard = desktop().clipboard;
    platform.screen = desktop().screen;
    for (auto _ : state) {
        auto snapshot = vh::environment_awareness::capture(platform);
        if (!snapshot.clipboard.selected_text) state.SkipWithError("the selection was not read");
        benchmark::DoNotOptimize(snapshot);
    }
}

void bm_capture(benchmark::State& state) {
    const auto display = first_display();
    for (auto _ : state) {
        auto picture = desktop().screen->capture(display);
        if (!picture) state.SkipWithError(picture.error().c_str());
        benchmark::DoNotOptimize(picture);
    }
}

void bm_capture_png(benchmark::State& state) {
    const auto display = first_display();
    const int level = static_cast<int>(state.range(0));
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto picture = desktop().screen->capture(display);
        if (!picture) state.SkipWithError(picture.error().c_str());
        auto png = vh::platform::encode_png(*picture, level);
        if (!png) state.SkipWithError(png.error().c_str());
        bytes = png->size();
        benchmark::DoNotOptimize(png);
    }
    state.counters["png_kib"] = static_cast<double>(bytes) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0' ||
        !vh::platform::x11::open_x11_desktop(nullptr).has_value()) {
        std::fprintf(stderr, "x11_bench: no X display, nothing measured\n");
        return 0;
    }
    const BusyWindow busy;
    std::string error;
    auto front = vh::test::XTestWindow::create({.title = "vh-bench", .rgb = 0xCC3333}, &error);
    if (!front || !front->own_selection(vh::test::XSelectionName::Primary, "selected words") ||
        !front->own_selection(vh::test::XSelectionName::Clipboard, "copied words")) {
        std::fprintf(stderr, "x11_bench: no test window: %s\n", error.c_str());
        return 1;
    }
    return vh::bench::run_main(argc, argv, [] {
        vh::bench::report_median(benchmark::RegisterBenchmark("snapshot", bm_snapshot));
        vh::bench::report_median(benchmark::RegisterBenchmark("capture_first_display", bm_capture));
        auto* png = benchmark::RegisterBenchmark("capture_first_display_png", bm_capture_png);
        png->Arg(1);
        if (!vh::bench::small_only()) png->Arg(6);
        vh::bench::report_median(png);
    });
}
