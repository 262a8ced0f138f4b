#include "intelligence/health_monitor.hpp"

#include <map>

#include "intelligence/performance_tracker.hpp"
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

Latencies average_latencies(database::Database& db) {
    const auto averages = performance_tracker::get_averages(db);
    return Latencies{average_or(averages, "wake_word", kFallbackWakeWordMs),
                     average_or(averages, "action_execution", kFallbackActionMs),
                     average_or(averages, "groq_api", kFallbackGroqMs)};
}

HealthReport locked_store_report() {
    return HealthReport{{},
                        kFallbackRamMb,
                        kLockedStoreCpuLoad,
                        kFallbackWakeWordMs,
                        kFallbackActionMs,
                        kFallbackGroqMs};
}

HealthReport capture_health_metrics(database::Database& db, const platform::Platform& platform) {
    HealthReport report;
    report.ram_usage_mb = kFallbackRamMb;
    if (platform.machine_info) {
        if (const auto bytes = platform.machine_info->working_set_bytes()) {
            report.ram_usage_mb = static_cast<double>(*bytes) / kBytesPerMebibyte;
        }
        report.cpu_load = platform.machine_info->process_cpu_percent().value_or(0.0);
    }

    const Latencies latencies = average_latencies(db);
    report.wake_word_latency_ms = latencies.wake_word_ms;
    report.action_latency_ms = latencies.action_ms;
    report.groq_latency_ms = latencies.groq_ms;

    for (const IssueRule& rule : kIssueRules) {
        const double figure = report.*rule.figure;
        if (figure > rule.threshold) {
            report.issues.push_back(rule.before + text::format_fixed2(figure) + rule.after);
        }
    }
    return report;
}

}  // namespace vh::intelligence::health_monitor
