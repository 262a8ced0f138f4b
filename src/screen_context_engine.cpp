#include "screen_context_engine.hpp"

#include <array>
#include <cstdio>
#include <utility>

#include "desktop/sites.hpp"
#include "diag/diag.hpp"
#include "environment_awareness/active_window.hpp"
#include "platform/png.hpp"
#include "text/unicode.hpp"

namespace vh::screen_context_engine {
namespace {

namespace active_window = environment_awareness::active_window;
namespace sites = desktop::sites;

constexpr std::chrono::seconds kTrackerPeriod{1};

std::string worded(OcrWording wording, std::string_view prefix, std::string cause) {
    if (wording == OcrWording::Plain) return cause;
    return std::string(prefix) + cause;
}

}  // namespace

Guarded<std::optional<ScreenContext>>& CONTEXT_CACHE() {
    static auto* slot = new Guarded<std::optional<ScreenContext>>();
    return *slot;
}

std::string instant_text(std::chrono::nanoseconds since_start) {
    constexpr long long kPerSecond = 1'000'000'000;
    const long long total = since_start.count();
    std::string seconds = std::to_string(total / kPerSecond);
    long long fraction = total % kPerSecond;
    if (fraction != 0) {
        std::array<char, 16> digits{};
        std::snprintf(digits.data(), digits.size(), "%09lld", fraction);
        std::string decimals(digits.data());
        decimals.erase(decimals.find_last_not_of('0') + 1);
        seconds += '.' + decimals;
    }
    return "Instant { t: " + seconds + "s }";
}

std::optional<std::string> guess_url(std::string_view process, std::string_view title) {
    const std::string program = text::to_lower(process);
    bool browser = false;
    for (const std::string_view word : {"chrome", "edge", "browser", "chromium"}) {
        browser = browser || program.find(word) != std::string::npos;
    }
    if (!browser) return std::nullopt;
    const std::string lower_title = text::to_lower(title);
    constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kRows{{
        {"youtube", sites::kYouTube},
        {"github", sites::kGitHub},
        {"google", sites::kGoogle},
    }};
    for (const auto& [word, address] : kRows) {
        if (lower_title.find(word) != std::string::npos) return std::string(address);
    }
    return std::string(sites::kScreenPlaceholderPage);
}

Result<std::optional<platform::OcrResult>> recognize_first_display(
    const platform::Platform& platform, OcrWording wording) {
    if (!platform.screen) {
        return err(worded(wording, "Failed to list screens: ", "screen capture is not available"));
    }
    auto displays = platform.screen->list_displays();
    if (!displays) return err(worded(wording, "Failed to list screens: ", displays.error()));
    if (displays->empty()) return std::optional<platform::OcrResult>();
    const auto picture = platform.screen->capture(displays->front());
    if (!picture) return err(worded(wording, "Failed to capture screen: ", picture.error()));
    const auto png = platform::encode_png(*picture, 1);
    if (!png) return err(worded(wording, "Failed to encode image to PNG: ", png.error()));
    const auto engine = platform.ocr_factory ? platform.ocr_factory->create() : nullptr;
    if (!engine) return err(std::string(kNoOcrEngine));
    auto recognized = engine->recognize(*png);
    if (!recognized) return err(recognized.error());
    return std::optional<platform::OcrResult>(std::move(recognized).value());
}

ScreenContextEngine::ScreenContextEngine(platform::Platform platform)
    : platform_(std::move(platform)) {}

ScreenContextEngine::~ScreenContextEngine() { tracker_.stop(); }

void ScreenContextEngine::start() {
    diag::out("ScreenContextEngine: Starting active window change tracker...");
    if (!platform_.clock) return;
    tracker_ = rt::spawn_periodic(*platform_.clock, kTrackerPeriod,
                                  [this, last = platform::no_window]() mutable {
                                      tracker_pass(last);
                                  });
}

void ScreenContextEngine::tracker_pass(platform::WindowId& last) {
    const platform::WindowId window = foreground();
    if (window == platform::no_window || window == last) return;
    last = window;
    capture_context_internal(window, false);
}

std::string ScreenContextEngine::capture_and_ocr() {
    return capture_context_internal(foreground(), true).ocr_text.value_or("");
}

std::optional<ScreenContext> ScreenContextEngine::get_current_context() const {
    auto slot = CONTEXT_CACHE().lock();
    if (!slot) return std::nullopt;
    return **slot;
}

void ScreenContextEngine::on_wakeword_invoked() {
    diag::out("ScreenContextEngine: Wake word invoked. Capturing context...");
    capture_context_internal(foreground(), true);
}

void ScreenContextEngine::on_user_requested_analysis() {
    diag::out("ScreenContextEngine: User requested analysis. Capturing context...");
    capture_context_internal(foreground(), true);
}

ScreenContext ScreenContextEngine::capture_context_internal(platform::WindowId window,
                                                             bool with_ocr) {
    ScreenContext context{"unknown", "unknown.exe", std::nullopt, std::nullopt, std::nullopt, ""};
    if (window != platform::no_window && platform_.window_system) {
        context.window_title = active_window::read_title(*platform_.window_system, window);
        context.process_name = active_window::read_process_name(*platform_.window_system, window);
    }
    context.url = guess_url(context.process_name, context.window_title);
    if (with_ocr) {
        if (platform_.clipboard) context.clipboard_text = platform_.clipboard->read_text();
        if (auto text = run_ocr_flow()) context.ocr_text = std::move(text).value();
    }
    if (platform_.clock) {
        context.timestamp = instant_text(platform_.clock->steady_now().time_since_epoch());
    }
    if (auto slot = CONTEXT_CACHE().lock()) **slot = context;
    return context;
}

Result<std::string> ScreenContextEngine::run_ocr_flow() {
    const auto recognized = recognize_first_display(platform_, OcrWording::Chain);
    if (!recognized) return err(recognized.error());
    if (!*recognized) return err("No screens found");
    std::string text;
    for (const platform::OcrLine& line : (*recognized)->lines) {
        text += line.text;
        text += '\n';
    }
    return text;
}

platform::WindowId ScreenContextEngine::foreground() const {
    return platform_.window_system ? platform_.window_system->foreground() : platform::no_window;
}

}  // namespace vh::screen_context_engine
