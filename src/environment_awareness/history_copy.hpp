#pragma once
// Reading a browser's history database without touching it: the file (and its write-ahead log,
// where a running browser keeps its newest visits) is copied into a private temporary folder,
// the copy is queried, and the folder is removed on every way out. SQLite never opens the
// browser's own files, and two reads at once share nothing.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "environment_awareness/browser_context_engine.hpp"
#include "platform/clock.hpp"

namespace vh::environment_awareness::browser_context_engine {

// The window the history covers: 172,800 s (48 hours).
inline constexpr std::int64_t kHistoryWindowSeconds = 172'800;

// Chromium's cutoff: (now - 48 h) in whole seconds since the Unix epoch, times 1,000,000, plus
// the 11,644,473,600 s between 1601 and 1970 in microseconds; the 1970 value when now - 48 h
// lies before the Unix epoch.
std::int64_t chromium_cutoff(platform::Clock::SystemTime now);

// Firefox's cutoff: now - 48 h in whole microseconds since the Unix epoch; 0 before the epoch.
std::int64_t firefox_cutoff(platform::Clock::SystemTime now);

struct HistoryQuery {
    std::string_view copy_name;  // the copy's file name in its private folder
    std::string_view sql;        // selects url, title, visit time; one parameter, the cutoff
    std::int64_t cutoff;
    std::string_view browser;    // written into every entry
};

// The rows of the query run on a private copy of `source`. A row whose url or title is not
// text in valid UTF-8 is passed over; a visit time that is not text reads "Unknown". A copy,
// open, prepare or bind that fails gives nothing; a failed step keeps the rows read before it.
std::vector<HistoryEntry> read_history_copy(const std::filesystem::path& source,
                                            const HistoryQuery& query);

}  // namespace vh::environment_awareness::browser_context_engine
