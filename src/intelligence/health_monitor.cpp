#include "intelligence/health_monitor.hpp"

#include <map>

#include "intelligence/performance_tracker.hpp"
#include "text/numbers.hpp"

namespace vh::intelligence::health_monitor {
namespace {

constexpr double kBytesPerMebibyte = 1024.0 * 1024.0;

// The average of the samples named `sample` into `figure`; with none, the figure keeps its
// fallback and `shown_as` joins the unmeasured.
void take_average(const std::map<std::string, double>& averages, const std::string& sample,
                  const char* shown_as, double& figure, std::vector<std::string>& unmeasured) {
    const auto found = averages.find(sample);
    if (found == averages.end()) {
        unmeasured.emplace_back(shown_as);
    } else {
        figure = found->second;
    }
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
    Latencies latencies;
    take_average(averages, "wake_word", "wake_word", latencies.wake_word_ms, latencies.unmeasured);
    take_average(averages, "action_execution", "action", latencies.action_ms, latencies.unmeasured);
    take_average(averages, "groq_api", "groq", latencies.groq_ms, latencies.unmeasured);
    return latencies;
}

HealthReport locked_store_report() {
    return HealthReport{{},
                        kFallbackRamMb,
                        kLockedStoreCpuLoad,
                        kFallbackWakeWordMs,
                        kFallbackActionMs,
                        kFallbackGroqMs};
}

std::optional<double> resident_memory_mb(const platform::Platform& platform) {
    if (!platform.machine_info) return std::nullopt;
    const auto bytes = platform.machine_info->working_set_bytes();
    if (!bytes) return std::nullopt;
    return static_cast<double>(*bytes) / kBytesPerMebibyte;
}

HealthReport capture_health_metrics(database::Database& db, const platform::Platform& platform) {
    HealthReport report;
    report.ram_usage_mb = resident_memory_mb(platform).value_or(kFallbackRamMb);
    if (platform.machine_info) {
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
