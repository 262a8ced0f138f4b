#include "ipc/dashboard_commands.hpp"

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "app_state.hpp"
#include "diag/diag.hpp"
#include "ipc/locked_store.hpp"
#include "intelligence/health_monitor.hpp"
#include "intelligence/proactive_probes.hpp"
#include "intelligence/self_diagnostics.hpp"
#include "planner/planner_engine.hpp"

namespace vh::ipc {
namespace {

namespace health = intelligence::health_monitor;
namespace diagnostics = intelligence::self_diagnostics;

double round_to_tenth(double value) { return std::round(value * 10.0) / 10.0; }

Json health_stats(const health::HealthReport& report) {
    Json stats = Json::object();
    stats["ram_usage"] = report.ram_usage_mb;
    stats["latency_ms"] = report.wake_word_latency_ms;
    stats["cpu_usage"] = report.cpu_load;
    stats["action_latency_ms"] = report.action_latency_ms;
    stats["groq_latency_ms"] = report.groq_latency_ms;
    stats["issues"] = report.issues;
    return stats;
}

// The part of successes among all outcomes, 100 with none.
double success_rate(database::Database& db) {
    const auto stats = db.get_self_improvement_metrics();
    if (!stats) return 100.0;
    std::int64_t successes = 0;
    std::int64_t failures = 0;
    for (const auto& stat : *stats) {
        successes += stat.success_count;
        failures += stat.fail_count;
    }
    if (successes + failures < 1) return 100.0;
    return static_cast<double>(successes) / static_cast<double>(successes + failures) * 100.0;
}

Json preferred_apps(database::Database& db) {
    Json habits = Json::array();
    const auto patterns = db.get_learned_patterns("preferred_app");
    if (!patterns) return habits;
    for (const auto& pattern : *patterns) {
        habits.push_back(
            {{"key", pattern.key_name}, {"value", pattern.val_name}, {"confidence", pattern.confidence}});
    }
    return habits;
}

template <class Count>
std::uint64_t count_or_zero(const Result<Count>& count) {
    return count && *count > 0 ? static_cast<std::uint64_t>(*count) : 0;
}

Json agent_activity(const app_state::AppState& state) {
    if (!state.agent_activity) return Json::object();
    auto activity = state.agent_activity->lock();
    if (!activity) return Json::object();
    return Json(**activity);
}

std::string active_goal(const app_state::AppState& state) {
    if (state.planner) {
        if (auto plan = state.planner->get_active_plan()) return plan->goal;
    }
    return "No Active Goal";
}

}  // namespace

std::optional<double> run_ps_cmd(const platform::Platform& platform, std::string_view query) {
    if (!platform.machine_info) return std::nullopt;
    std::optional<double> reading;
    if (query.find("TotalVisibleMemorySize") != std::string_view::npos) {
        reading = platform.machine_info->memory_in_use_percent();
    } else if (query.find("LoadPercentage") != std::string_view::npos) {
        reading = platform.machine_info->system_cpu_percent();
    } else if (query.find("Free / 1GB") != std::string_view::npos) {
        return intelligence::proactive_assistant::check_disk_space(platform);
    }
    if (!reading) return std::nullopt;
    return round_to_tenth(*reading);
}

Result<OrderedJson> get_system_stats(const CommandCall& call) {
    auto db = locked_store(call);
    if (!db) {
        health::HealthReport fixed{{}, health::kFallbackRamMb, 0.8, health::kFallbackWakeWordMs,
                                   health::kFallbackActionMs, health::kFallbackGroqMs};
        return OrderedJson(health_stats(fixed));
    }
    return OrderedJson(health_stats(health::capture_health_metrics(**db, call.app().platform())));
}

Result<OrderedJson> get_self_diagnostics(const CommandCall& call) {
    auto db = locked_store(call);
    if (!db) {
        diagnostics::DiagnosticsReport fixed{0,
                                             diagnostics::kOffline,
                                             diagnostics::kOffline,
                                             diagnostics::kOffline,
                                             diagnostics::kOffline,
                                             diagnostics::kOffline,
                                             {"Failed to lock database for diagnostics"}};
        return diagnostics::to_json(fixed);
    }
    return diagnostics::to_json(diagnostics::run_diagnostics(**db, call.app().platform()));
}

Result<OrderedJson> get_mission_control_data(const CommandCall& call) {
    const platform::Platform& platform = call.app().platform();
    // The readings need no store, so they are taken before the store is locked.
    const double memory = run_ps_cmd(platform, kMemoryUseQuery).value_or(54.2);
    const double cpu = run_ps_cmd(platform, kProcessorLoadQuery).value_or(12.4);
    const double disk = run_ps_cmd(platform, kFreeDiskQuery).value_or(145.6);
    double battery_health = 98.0;
    if (const auto capacity = intelligence::proactive_assistant::check_battery_health(platform);
        capacity && capacity->first > 0.0) {
        battery_health = capacity->second / capacity->first * 100.0;
    }

    auto db = locked_store(call);
    if (!db) return err(db.error());
    const auto report = health::capture_health_metrics(**db, platform);
    const auto edges = (*db)->get_edges();

    Json data = Json::object();
    data["system_cpu"] = cpu;
    data["system_memory"] = memory;
    data["disk_free"] = disk;
    data["battery_health"] = battery_health;
    data["nodes_count"] = count_or_zero((*db)->get_memories_count());
    data["edges_count"] = edges ? static_cast<std::uint64_t>(edges->size()) : 0U;
    data["stt_latency"] = report.wake_word_latency_ms;
    data["action_latency"] = report.action_latency_ms;
    data["groq_latency"] = report.groq_latency_ms;
    data["corrections_count"] = count_or_zero((*db)->get_corrections_count());
    data["habits"] = preferred_apps(**db);
    data["success_rate"] = success_rate(**db);
    data["agent_activity"] = agent_activity(call.state());
    data["active_goal"] = active_goal(call.state());
    data["health_score"] = diagnostics::run_diagnostics(**db, platform).health_score;
    return OrderedJson(std::move(data));
}

Result<OrderedJson> seed_test_meeting(const CommandCall& call) {
    auto db = locked_store(call);
    if (!db) return err(db.error());
    if (auto added = (*db)->add_calendar_event("Sprint Planning & Code Review", 15,
                                               "Sprint Planning & Code Review meeting");
        !added) {
        return err(added.error());
    }
    diag::out("ProactiveAssistant: Seeded test meeting in 15 minutes.");
    return nothing();
}

}  // namespace vh::ipc
