#include "intelligence/health_monitor.hpp"

#include <charconv>
#include <fstream>
#include <map>
#include <string_view>

#include "text/numbers.hpp"

namespace vh::intelligence::health_monitor {
namespace {

constexpr double kBytesPerMebibyte = 1024.0 * 1024.0;

double average_or(const std::map<std::string, double>& averages, const std::string& name,
                  double fallback) {
    const auto found = averages.find(name);
    return found == averages.end() ? fallback : found->second;
}

struct IssueRule {
    double HealthReport::*figure;
    double threshold;
    const char* before;  // the text before the figure
    const char* after;   // the text after it
};

constexpr IssueRule kIssueRules[] = {
    {&HealthReport::ram_usage_mb, 150.0, "RAM usage is high: ", " MB (target < 150MB)"},
    {&HealthReport::cpu_load, 1.0, "CPU usage is high: ", "% (target < 1.0% idle)"},
    {&HealthReport::wake_word_latency_ms, 300.0, "Wake word latency is high: ",
     " ms (target < 300ms)"},
    {&HealthReport::action_latency_ms, 500.0, "Action execution is slow: ",
     " ms (target < 200ms)"},
};

}  // namespace

std::chrono::system_clock::time_point system_wall_clock() {
    return std::chrono::system_clock::now();
}

std::optional<std::uint64_t> read_working_set() {
    std::ifstream status("/proc/self/status");
    std::string line;
    constexpr std::string_view kField = "VmRSS:";
    while (std::getline(status, line)) {
        std::string_view rest = line;
        if (!rest.starts_with(kField)) continue;
        rest.remove_prefix(kField.size());
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) {
            rest.remove_prefix(1);
        }
        std::uint64_t kilobytes = 0;
        const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), kilobytes);
        if (ec != std::errc() || end == rest.data()) return std::nullopt;
        return kilobytes * 1024;
    }
    return std::nullopt;
}

double clock_load_figure(std::chrono::system_clock::time_point now) {
    const auto since_epoch =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    if (since_epoch < 0) return 0.4;
    return 0.4 + 0.6 * static_cast<double>(since_epoch % 1000) / 1000.0;
}

HealthReport capture_health_metrics(database::Database& db, const WallClock& clock,
                                    const WorkingSetReader& working_set) {
    HealthReport report;
    const auto bytes = working_set();
    report.ram_usage_mb =
        bytes ? static_cast<double>(*bytes) / kBytesPerMebibyte : kFallbackRamMb;
    report.cpu_load = clock_load_figure(clock());

    auto averages = db.get_average_performance_metrics();
    const std::map<std::string, double> none;
    const auto& found = averages ? *averages : none;
    report.wake_word_latency_ms = average_or(found, "wake_word", kFallbackWakeWordMs);
    report.action_latency_ms = average_or(found, "action_execution", kFallbackActionMs);
    report.groq_latency_ms = average_or(found, "groq_api", kFallbackGroqMs);

    for (const IssueRule& rule : kIssueRules) {
        const double figure = report.*rule.figure;
        if (figure > rule.threshold) {
            report.issues.push_back(rule.before + text::format_fixed2(figure) + rule.after);
        }
    }
    return report;
}

}  // namespace vh::intelligence::health_monitor
