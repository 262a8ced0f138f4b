#pragma once
// The assistant's health snapshot: its own memory use and processor load, the average
// latencies of wake-word detection, actions and language-model calls, and the issues those
// figures raise. Nothing is cached; every call measures and queries afresh.

#include <optional>
#include <string>
#include <vector>

#include "database/db.hpp"
#include "platform/platform.hpp"

namespace vh::intelligence::health_monitor {

struct HealthReport {
    std::vector<std::string> issues;  // in rule order; empty when healthy
    double ram_usage_mb = 0.0;        // mebibytes
    double cpu_load = 0.0;            // percent of one core
    double wake_word_latency_ms = 0.0;
    double action_latency_ms = 0.0;
    double groq_latency_ms = 0.0;

    friend bool operator==(const HealthReport&, const HealthReport&) = default;
};

inline constexpr double kFallbackRamMb = 112.4;
inline constexpr double kFallbackWakeWordMs = 280.0;
inline constexpr double kFallbackActionMs = 120.0;
inline constexpr double kFallbackGroqMs = 850.0;
// The load shown when the store cannot be read at all (a measured load falls back to 0.0).
inline constexpr double kLockedStoreCpuLoad = 0.8;

// The three average latencies of a health report, in milliseconds.
struct Latencies {
    double wake_word_ms = kFallbackWakeWordMs;
    double action_ms = kFallbackActionMs;
    double groq_ms = kFallbackGroqMs;
    // The names of those with no sample yet, in the order above: "wake_word", "action", "groq".
    std::vector<std::string> unmeasured;

    friend bool operator==(const Latencies&, const Latencies&) = default;
};

// The caller holds the store's lock. The averages of the samples named exactly "wake_word",
// "action_execution" and "groq_api"; an absent name, or a failed query, gives its fallback.
Latencies average_latencies(database::Database& db);

// The report shown when the store's lock is poisoned: the fallback figures, the fixed load
// above and no issues. Nothing is measured.
HealthReport locked_store_report();

// The assistant's resident memory (its working set) in MiB; none when it cannot be read.
std::optional<double> resident_memory_mb(const platform::Platform& platform);

// The caller holds the store's lock. RAM: the working set / 1,048,576, or 112.4 when it cannot
// be read (or the platform has no machine facts). Load: the assistant's own processor use in
// percent of one core, 0.0 when it cannot be measured. Latencies: average_latencies. Issues, in this order, each only when the figure is strictly
// above its threshold: RAM above 150, load above 1.0, wake word above 300, action above 500
// (its text names a 200 ms target).
HealthReport capture_health_metrics(database::Database& db, const platform::Platform& platform);

}  // namespace vh::intelligence::health_monitor
