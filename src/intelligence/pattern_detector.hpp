#pragma once
// Turns the behaviour log into habits: an application in front, or a site or web search
// visited, at a local hour on at least 40 % of the days observed.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "database/db.hpp"

namespace vh::intelligence::pattern_detector {

// A stored UTC timestamp ("YYYY-MM-DD HH:MM:SS") as local "YYYY-MM-DD HH:MM:SS"; none when the
// text does not parse as such a timestamp.
using LocalTime = std::function<std::optional<std::string>(std::string_view utc)>;

// timegm, then localtime_r.
std::optional<std::string> system_local_time(std::string_view utc);

// The habit target of a visited address: "search:" and the lower-cased search text (after the
// first "q=", up to the next "&", "%20" and "+" read as blanks) for an address holding
// "search?q=", else the address itself.
std::string browser_target(std::string_view url);

// The caller holds the store's lock. Reads the log row by row; each timestamp is taken in
// local time (a timestamp that does not parse is read as stored): its first 10 characters are
// the day, characters 11-12 the hour. Keys: ("app_launch", process, hour) for every process but
// the assistant, "unknown" and "unknown.exe"; ("browser_visit", browser_target(url), hour) for
// a URL that is not empty nor "unknown". A key's confidence is its distinct days over all days
// observed; keys at 0.4 or more replace the stored habits, in one transaction, each printed as
// "PatternDetector: Detected habit '<target>' [<type>] at hour <h> (confidence: <c.cc>)". An
// empty log, or one without a day, leaves the stored habits alone.
Result<void> detect_patterns(database::Database& db,
                             const LocalTime& local_time = system_local_time);

}  // namespace vh::intelligence::pattern_detector
