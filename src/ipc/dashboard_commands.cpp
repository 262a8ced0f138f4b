#include "ipc/dashboard_commands.hpp"

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "app_state.hpp"
#include "database/dashboard_counts.hpp"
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

// The assistant's resident memory in MiB, null when it cannot be read.
Json process_memory_mb(const platform::Platform& platform) {
    const auto megabytes = health::resident_memory_mb(platform);
    if (!megabytes) return nullptr;
    return round_to_tenth(*megabytes);
}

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
    const auto totals = database::get_self_improvement_totals(db);
    if (!totals || totals->successes + totals->failures < 1.0) return 100.0;
    return totals->successes / (totals->successes + totals->failures) * 100.0;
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
        Json stats = health_stats(health::locked_store_report());
        stats["unmeasured_latencies"] = {"wake_word", "action", "groq"};
        return OrderedJson(stats);
    }
    Json stats = health_stats(health::capture_health_metrics(**db, call.app().platform()));
    stats["unmeasured_latencies"] = health::average_latencies(**db).unmeasured;
    return OrderedJson(stats);
}

Result<OrderedJson> get_self_diagnostics(const CommandCall& call) {
    auto db = locked_store(call);
    if (!db) {
        return diagnostics::to_json(
            diagnostics::offline_report("Failed to lock database for diagnostics"));
    }
    return diagnostics::to_json(diagnostics::run_diagnostics(**db, call.app().platform()));
}

MachineReadings read_machine(const platform::Platform& platform) {
    MachineReadings readings;
    readings.memory = run_ps_cmd(platform, kMemoryUseQuery).value_or(readings.memory);
    readings.cpu = run_ps_cmd(platform, kProcessorLoadQuery).value_or(readings.cpu);
    readings.disk = run_ps_cmd(platform, kFreeDiskQuery).value_or(readings.disk);
    if (const auto capacity = intelligence::proactive_assistant::check_battery_health(platform);
        capacity && capacity->first > 0.0) {
        readings.battery_health = capacity->second / capacity->first * 100.0;
    }
    return readings;
}

Json mission_control_data(const MachineReadings& readings, database::Database& db,
                          const app_state::AppState& state, const platform::Platform& platform) {
    // Only the latencies of the health report are shown, so only they are read; the count of
    // corrections serves the member and the diagnostics' memory probe alike.
    const health::Latencies latencies = health::average_latencies(db);
    const auto corrections = db.get_corrections_count();

    Json data = Json::object();
    data["system_cpu"] = readings.cpu;
    data["system_memory"] = readings.memory;
    data["disk_free"] = readings.disk;
    data["battery_health"] = readings.battery_health;
    data["nodes_count"] = count_or_zero(db.get_memories_count());
    data["edges_count"] = count_or_zero(database::get_edges_count(db));
    data["stt_latency"] = latencies.wake_word_ms;
    data["action_latency"] = latencies.action_ms;
    data["groq_latency"] = latencies.groq_ms;
    data["unmeasured_latencies"] = latencies.unmeasured;
    data["process_memory"] = process_memory_mb(platform);
    data["corrections_count"] = count_or_zero(corrections);
    data["habits"] = preferred_apps(db);
    data["success_rate"] = success_rate(db);
    data["agent_activity"] = agent_activity(state);
    data["active_goal"] = active_goal(state);
    data["health_score"] = diagnostics::run_diagnostics(db, platform, corrections).health_score;
    return data;
}

Result<OrderedJson> get_mission_control_data(const CommandCall& call) {
    const platform::Platform& platform = call.app().platform();
    const MachineReadings readings = read_machine(platform);
    auto db = locked_store(call);
    if (!db) return err(db.error());
    return OrderedJson(mission_control_data(readings, **db, call.state(), platform));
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
