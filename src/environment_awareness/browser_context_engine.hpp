#pragma once
// Three views of the user's web browsing: the history of the last 48 hours from Chrome (or
// Chromium), Edge, Brave and Firefox, read from private copies of their SQLite files; closing
// duplicate tabs; and a summary of the current page, from its fetched text or else the screen's
// text, made by the language model or, without a key, as an excerpt.
//
// Every operation is synchronous, blocks the calling thread (copies, queries, a child program, a
// page fetch, a model request), never throws and prints nothing. The engine keeps no state
// between calls, so one engine serves any number of threads at once.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "database/db.hpp"
#include "intelligence/language_model.hpp"
#include "platform/platform.hpp"
#include "vision/screen_text_provider.hpp"

namespace vh::environment_awareness::browser_context_engine {

// One visited page.
struct HistoryEntry {
    std::string url;
    std::string title;
    std::string visit_time;  // "YYYY-MM-DD HH:MM:SS" in UTC, or "Unknown"
    std::string browser;     // "chrome", "edge", "brave" or "firefox"

    friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
};

// What the tab cleaner reports.
struct CloseResult {
    std::int32_t closed_count;
    std::vector<std::string> closed_titles;

    friend bool operator==(const CloseResult&, const CloseResult&) = default;
};

// The platform (environment, clock, applications, process runner, HTTP client), the screen's
// text and the language model. A null screen provider reads an empty screen; null models make
// no request (the excerpt is given).
struct BrowserContextServices {
    platform::Platform platform;
    std::shared_ptr<vision::ScreenTextProvider> screen_text;
    std::shared_ptr<const intelligence::LanguageModelFactory> models;
};

class BrowserContextEngine {
public:
    explicit BrowserContextEngine(BrowserContextServices services);

    // The visits of the last 172,800 s from every source history_sources finds, newest first
    // (a stable byte-wise sort of visit_time, descending, so "Unknown" comes first and equal
    // times keep the order chrome, edge, brave, firefox). At most 100 per source; the merged
    // list is not cut. A source that cannot be read contributes nothing.
    std::vector<HistoryEntry> get_yesterday_history() const;

    // The newest 100 pages of one Chromium-family History file last visited within 48 hours,
    // each with its last visit. `browser` names the entries and the private copy.
    std::vector<HistoryEntry> query_chromium_history(const std::filesystem::path& history_path,
                                                     std::string_view browser) const;

    // The newest 100 visits of one Firefox places.sqlite within 48 hours (a page visited three
    // times gives three entries); pages without a title are passed over.
    std::vector<HistoryEntry> query_firefox_history(
        const std::filesystem::path& places_path) const;

    // One sentence: how many duplicate tabs were closed, that none were, or that the cleaner
    // could not run. With VH_POWERSHELL=1 the PowerShell cleaner runs; otherwise the Linux one,
    // which can see no tabs and so closes nothing.
    std::string close_duplicate_tabs() const;

    // The page at `url` (only an http or https address with a host, whose first four bytes are
    // "http") or else the screen's text, summarised by the language model when a key is stored,
    // else given as a 300-character excerpt. The store is locked only to read the model
    // settings; a poisoned store reads as no key.
    Result<std::string> summarize_current_page(const database::SharedDatabase& db,
                                               std::optional<std::string> url) const;

private:
    // The platform clock's wall time (the system's without a clock).
    platform::Clock::SystemTime now() const;

    BrowserContextServices services_;
};

}  // namespace vh::environment_awareness::browser_context_engine
