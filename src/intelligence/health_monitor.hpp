#pragma once
// The assistant's health snapshot: its own memory use, a load figure, the average latencies of
// wake-word detection, actions and language-model calls, and the issues those figures raise.
// Nothing is cached; every call measures and queries afresh.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "database/db.hpp"

namespace vh::intelligence::health_monitor {

struct HealthReport {
    std::vector<std::string> issues;  // in rule order; empty when healthy
    double ram_usage_mb = 0.0;        // mebibytes
    double cpu_load = 0.0;
    double wake_word_latency_ms = 0.0;
    double action_latency_ms = 0.0;
    double groq_latency_ms = 0.0;

    friend bool operator==(const HealthReport&, const HealthReport&) = default;
};

inline constexpr double kFallbackRamMb = 112.4;
inline constexpr double kFallbackWakeWordMs = 280.0;
inline constexpr double kFallbackActionMs = 120.0;
inline constexpr double kFallbackGroqMs = 850.0;

using WallClock = std::function<std::chrono::system_clock::time_point()>;
// The process's resident memory in bytes; none when it cannot be read.
using WorkingSetReader = std::function<std::optional<std::uint64_t>()>;

std::chrono::system_clock::time_point system_wall_clock();

// VmRSS of /proc/self/status (kB x 1024).
std::optional<std::uint64_t> read_working_set();

// The load figure: 0.4 + 0.6 x (milliseconds within the current second) / 1000, so between 0.4
// and just under 1.0; 0.4 for a clock before 1970. No processor measurement stands behind it.
double clock_load_figure(std::chrono::system_clock::time_point now);

// The caller holds the store's lock. RAM: the working set / 1,048,576, or 112.4 when it cannot
// be read. Latencies: the averages of the samples named exactly "wake_word",
// "action_execution" and "groq_api"; an absent name, or a failed query, gives 280, 120 and 850.
// Issues, in this order, each only when the figure is strictly above its threshold: RAM above
// 150, load above 1.0, wake word above 300, action above 500 (its text names a 200 ms target).
HealthReport capture_health_metrics(database::Database& db,
                                    const WallClock& clock = system_wall_clock,
                                    const WorkingSetReader& working_set = read_working_set);

}  // namespace vh::intelligence::health_monitor
