#include "intelligence/pattern_detector.hpp"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "database/behavior_records.hpp"
#include "diag/diag.hpp"
#include "text/numbers.hpp"
#include "text/unicode.hpp"

namespace vh::intelligence::pattern_detector {
namespace {

constexpr double kThreshold = 0.4;

// Processes that are never a habit: no foreground window, an unreadable one, the assistant.
bool is_excluded_process(std::string_view process) {
    return process.empty() || process == "unknown" || process == "unknown.exe" ||
           process == "vorn_halvex_os" || process == "vorn_halvex_os.exe";
}

std::optional<int> parse_int(std::string_view digits) {
    if (digits.starts_with('+')) digits.remove_prefix(1);
    int value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

struct HabitKey {
    std::string type;
    std::string target;
    int hour = 0;

    bool operator==(const HabitKey&) const = default;
};

struct HabitKeyHash {
    std::size_t operator()(const HabitKey& key) const {
        const std::hash<std::string> text_hash;
        return text_hash(key.type) ^ (text_hash(key.target) * 31) ^
               (static_cast<std::size_t>(key.hour) * 1'000'003);
    }
};

// The days seen, each stored once; keys refer to them by index so a key's day set is small.
class Days {
public:
    std::uint32_t index_of(const std::string& day) {
        return index_.try_emplace(day, static_cast<std::uint32_t>(index_.size())).first->second;
    }
    std::size_t size() const { return index_.size(); }

private:
    std::unordered_map<std::string, std::uint32_t> index_;
};

}  // namespace

std::optional<std::string> system_local_time(std::string_view utc) {
    std::tm parts{};
    char tail = 0;
    const std::string text(utc);
    if (text.size() != 19 ||
        std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &parts.tm_year, &parts.tm_mon,
                    &parts.tm_mday, &parts.tm_hour, &parts.tm_min, &parts.tm_sec, &tail) != 6) {
        return std::nullopt;
    }
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    const std::time_t seconds = ::timegm(&parts);
    std::tm local{};
    if (seconds == static_cast<std::time_t>(-1) || ::localtime_r(&seconds, &local) == nullptr) {
        return std::nullopt;
    }
    char buffer[32];
    if (std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local) == 0) return std::nullopt;
    return std::string(buffer);
}

std::string browser_target(std::string_view url) {
    if (url.find("search?q=") == std::string_view::npos) return std::string(url);
    std::string_view query = url.substr(url.find("q=") + 2);
    query = query.substr(0, query.find('&'));
    std::string decoded(query);
    replace_all(decoded, "%20", " ");
    replace_all(decoded, "+", " ");
    return "search:" + text::to_lower(decoded);
}

Result<void> detect_patterns(database::Database& db, const LocalTime& local_time) {
    Days days;
    std::unordered_map<HabitKey, std::unordered_set<std::uint32_t>, HabitKeyHash> keys;
    bool any_entry = false;
    auto read = database::for_each_behavior_log(db, [&](const database::BehaviorLogEntry& entry) {
        any_entry = true;
        const std::string stamp = local_time(entry.timestamp).value_or(entry.timestamp);
        if (stamp.size() < 10) return;
        const std::uint32_t day = days.index_of(stamp.substr(0, 10));
        if (stamp.size() < 13) return;
        const auto hour = parse_int(std::string_view(stamp).substr(11, 2));
        if (!hour) return;
        if (!is_excluded_process(entry.process_name)) {
            keys[HabitKey{"app_launch", entry.process_name, *hour}].insert(day);
        }
        if (entry.browser_url && !entry.browser_url->empty() && *entry.browser_url != "unknown") {
            keys[HabitKey{"browser_visit", browser_target(*entry.browser_url), *hour}].insert(day);
        }
    });
    if (!read) return read;
    if (!any_entry || days.size() == 0) return ok();

    auto transaction = database::Transaction::begin(db);
    if (!transaction) return err(transaction.error());
    if (auto cleared = database::clear_user_habits(db); !cleared) return cleared;
    const double observed = static_cast<double>(days.size());
    for (const auto& [key, key_days] : keys) {
        const double confidence = static_cast<double>(key_days.size()) / observed;
        if (confidence < kThreshold) continue;
        if (auto added = database::add_user_habit(db, {key.type, key.target, key.hour, confidence});
            !added) {
            return added;
        }
        diag::out("PatternDetector: Detected habit '" + key.target + "' [" + key.type +
                  "] at hour " + std::to_string(key.hour) +
                  " (confidence: " + text::format_fixed2(confidence) + ")");
    }
    return transaction->commit();
}

}  // namespace vh::intelligence::pattern_detector
