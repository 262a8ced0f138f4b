#pragma once
// Browser history files for tests and benchmarks, with the tables the browsers have: a
// Chromium-family History (urls(id, url, title, last_visit_time)) and a Firefox places.sqlite
// (moz_places(id, url, title), moz_historyvisits(id, place_id, visit_date) with its date index).
// Each writer makes its parent folders and replaces the file; any SQLite error throws, which
// fails the test.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vh::test {

using WallTime = std::chrono::system_clock::time_point;

// Microseconds since 1601-01-01 (Chromium) and since 1970-01-01 (Firefox).
std::int64_t chromium_time(WallTime time);
std::int64_t firefox_time(WallTime time);

struct ChromiumRow {
    std::string url;
    std::optional<std::string> title;  // none: NULL
    std::int64_t last_visit_time = 0;
};

struct FirefoxPlace {
    std::string url;
    std::optional<std::string> title;  // none: NULL
    std::vector<std::int64_t> visit_dates{};
};

void write_chromium_history(const std::filesystem::path& file, const std::vector<ChromiumRow>& rows);
void write_firefox_places(const std::filesystem::path& file,
                          const std::vector<FirefoxPlace>& places);

// The statements that make a Firefox places file's two tables and date index, for a test that
// writes the file itself (in WAL mode, say).
extern const char* const kFirefoxSchema;

}  // namespace vh::test
