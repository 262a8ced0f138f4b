#pragma once
// The screen-context engine: what the user is looking at. A capture records the foreground
// window's title and program, an address guessed from a browser's title and, on request, the
// clipboard text and the text recognised on the first display. The latest capture is kept in
// one process-wide slot; a background tracker refreshes it (without recognition) whenever the
// foreground window changes.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "core/guarded.hpp"
#include "core/result.hpp"
#include "platform/platform.hpp"
#include "rt/periodic.hpp"

namespace vh::screen_context_engine {

struct ScreenContext {
    std::string window_title;
    std::string process_name;
    std::optional<std::string> url;
    std::optional<std::string> clipboard_text;  // only in captures with recognition
    std::optional<std::string> ocr_text;        // only when the whole recognition succeeded
    std::string timestamp;                      // instant_text of the steady clock

    friend bool operator==(const ScreenContext&, const ScreenContext&) = default;
};

// The latest capture, process-wide; empty until the first one. Never destroyed.
Guarded<std::optional<ScreenContext>>& CONTEXT_CACHE();

// A steady reading as "Instant { t: 3742.1908235s }": seconds with up to nine decimals, no
// trailing zeros and no point when the fraction is zero.
std::string instant_text(std::chrono::nanoseconds since_start);

// The address a browser's window title points at: the video site, the code host or the search
// engine when the title names one (in that order), else a placeholder page; none when the
// program is no browser.
std::optional<std::string> guess_url(std::string_view process, std::string_view title);

// The sentence for a platform without a recognition engine for the user's languages.
inline constexpr std::string_view kNoOcrEngine =
    "No text recognition engine is available for the user's languages";

// How recognize_first_display words the failures of its first steps.
enum class OcrWording {
    Plain,  // the cause alone
    Chain,  // "Failed to list screens: ...", "Failed to capture screen: ...", ...
};

// Lists the displays, captures the first, encodes it as PNG (level 1) and recognises it with a
// fresh engine. None when there is no display. Blocks for the whole recognition.
Result<std::optional<platform::OcrResult>> recognize_first_display(
    const platform::Platform& platform, OcrWording wording = OcrWording::Plain);

class ScreenContextEngine {
public:
    explicit ScreenContextEngine(platform::Platform platform);
    ~ScreenContextEngine();
    ScreenContextEngine(const ScreenContextEngine&) = delete;
    ScreenContextEngine& operator=(const ScreenContextEngine&) = delete;

    // Starts the foreground tracker (a pass a second) and returns at once.
    void start();

    // Captures the foreground window with recognition; the screen text, or "" without it.
    std::string capture_and_ocr();

    // A copy of the latest capture; none before the first or when the slot is poisoned.
    std::optional<ScreenContext> get_current_context() const;

    void on_wakeword_invoked();
    void on_user_requested_analysis();

    // One capture of the window (which may be no_window), stored in CONTEXT_CACHE (unless the
    // slot is poisoned) and returned. Never fails: what cannot be read is left at its default.
    ScreenContext capture_context_internal(platform::WindowId window, bool with_ocr);

    // The recognised text of the first display, each line followed by a line feed.
    Result<std::string> run_ocr_flow();

    // One pass of the tracker: a non-null foreground window other than `last` is remembered and
    // captured without recognition.
    void tracker_pass(platform::WindowId& last);

private:
    platform::WindowId foreground() const;

    platform::Platform platform_;
    rt::PeriodicTask tracker_;
};

}  // namespace vh::screen_context_engine
