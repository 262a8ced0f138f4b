#include "environment_awareness/browser_context_engine.hpp"

#include <algorithm>
#include <chrono>
#include <utility>

#include "environment_awareness/browser_text.hpp"
#include "environment_awareness/history_copy.hpp"
#include "environment_awareness/page_fetch.hpp"
#include "environment_awareness/tab_cleaner.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace vh::environment_awareness::browser_context_engine {
namespace {

constexpr std::string_view kChromiumQuery =
    "SELECT url, title, datetime(last_visit_time/1000000 - 11644473600, 'unixepoch') FROM urls "
    "WHERE last_visit_time > ? ORDER BY last_visit_time DESC LIMIT 100";
constexpr std::string_view kFirefoxQuery =
    "SELECT h.url, h.title, datetime(v.visit_date/1000000, 'unixepoch') FROM moz_places h JOIN "
    "moz_historyvisits v ON h.id = v.place_id WHERE v.visit_date > ? ORDER BY v.visit_date DESC "
    "LIMIT 100";

}  // namespace

BrowserContextEngine::BrowserContextEngine(BrowserContextServices services)
    : services_(std::move(services)) {}

std::vector<HistoryEntry> BrowserContextEngine::get_yesterday_history() const {
    std::vector<HistoryEntry> history;
    if (!services_.platform.env) return history;
    for (const HistorySource& source : history_sources(*services_.platform.env)) {
        std::vector<HistoryEntry> entries =
            source.format == HistoryFormat::Firefox
                ? query_firefox_history(source.file)
                : query_chromium_history(source.file, source.browser);
        std::move(entries.begin(), entries.end(), std::back_inserter(history));
    }
    // Newest first; "Unknown" sorts above every date, and equal times keep the source order.
    std::stable_sort(history.begin(), history.end(),
                     [](const HistoryEntry& a, const HistoryEntry& b) {
                         return a.visit_time > b.visit_time;
                     });
    return history;
}

std::vector<HistoryEntry> BrowserContextEngine::query_chromium_history(
    const std::filesystem::path& history_path, std::string_view browser) const {
    const std::string copy_name = std::string(browser) + "_History.tmp";
    return read_history_copy(history_path,
                             {copy_name, kChromiumQuery, chromium_cutoff(now()), browser});
}

std::vector<HistoryEntry> BrowserContextEngine::query_firefox_history(
    const std::filesystem::path& places_path) const {
    return read_history_copy(places_path,
                             {"firefox_places.tmp", kFirefoxQuery, firefox_cutoff(now()), "firefox"});
}

std::string BrowserContextEngine::close_duplicate_tabs() const {
    return make_tab_cleaner(services_.platform)->close_duplicate_tabs();
}

Result<std::string> BrowserContextEngine::summarize_current_page(
    const database::SharedDatabase& db, std::optional<std::string> url) const {
    // The store is held only for the settings: the fetch, the screen and the model run without
    // it, so no other user of the store waits for them.
    intelligence::GroqSettings settings;
    if (db) {
        if (auto store = db->lock()) settings = intelligence::read_groq_settings(**store);
    }

    std::optional<std::string> text;
    if (url && is_fetchable_address(*url)) text = fetch_page_text(services_.platform, *url);
    if (!text) {
        std::string screen = services_.screen_text
                                 ? text::utf8_lossy(services_.screen_text->capture_screen_text())
                                 : std::string();
        if (text::trim(screen).empty()) return err(std::string(kNothingToSummarize));
        text = std::move(screen);
    }

    const bool have_key = settings.api_key && !settings.api_key->empty();
    if (!have_key || !services_.models) return page_excerpt(*text);
    const auto model = services_.models->create(settings);
    auto reply = model->query(summary_prompt(*text));
    if (!reply) return err(model_failure(reply.error()));
    return std::move(*reply);
}

platform::Clock::SystemTime BrowserContextEngine::now() const {
    return services_.platform.clock ? services_.platform.clock->system_now()
                                    : std::chrono::system_clock::now();
}

}  // namespace vh::environment_awareness::browser_context_engine
