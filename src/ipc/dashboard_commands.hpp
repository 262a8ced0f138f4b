#pragma once
// The figures the overlay, the command-center dashboard and the developer console poll: the
// health report, the self-diagnostics, the mission-control summary, and a test meeting for the
// proactive reminder.

#include <optional>
#include <string_view>

#include "core/json.hpp"
#include "ipc/command_call.hpp"
#include "platform/platform.hpp"

namespace vh::app_state {
struct AppState;
}
namespace vh::database {
class Database;
}

namespace vh::ipc {

// The three dashboard queries, by the word each holds, in the order they are tested.
inline constexpr std::string_view kMemoryUseQuery =
    "$mem = Get-CimInstance Win32_OperatingSystem; [math]::round(($mem.TotalVisibleMemorySize - "
    "$mem.FreePhysicalMemory) / $mem.TotalVisibleMemorySize * 100, 1)";
inline constexpr std::string_view kProcessorLoadQuery =
    "[math]::round((Get-CimInstance Win32_Processor).LoadPercentage, 1)";
inline constexpr std::string_view kFreeDiskQuery = "[math]::round((Get-PSDrive C).Free / 1GB, 1)";

// A reading of the machine for a dashboard query, rounded to one decimal (halves away from
// zero): memory in use (percent) for a query holding "TotalVisibleMemorySize", the machine's
// processor load (percent of all cores) for "LoadPercentage", free GiB of the system disk for
// "Free / 1GB"; none for any other query or when the machine cannot tell. Starts no program.
std::optional<double> run_ps_cmd(const platform::Platform& platform, std::string_view query);

// {action_latency_ms, cpu_usage, groq_latency_ms, issues, latency_ms, ram_usage,
// unmeasured_latencies} from the health report; fixed figures when the store's lock is poisoned.
Result<OrderedJson> get_system_stats(const CommandCall& call);
// The diagnostics report; a fixed all-offline report when the store's lock is poisoned.
Result<OrderedJson> get_self_diagnostics(const CommandCall& call);
// The dashboard members, sorted: read_machine, then mission_control_data under the store's lock;
// a poisoned store fails the call. Beside the Part's fifteen, "process_memory" (the assistant's
// resident MiB, null when unreadable: "system_memory" is the machine's memory in use in percent)
// and "unmeasured_latencies" (the latencies still at their fallback: "wake_word", "action",
// "groq").
Result<OrderedJson> get_mission_control_data(const CommandCall& call);

// The readings of the machine the dashboard shows, each with its fallback: memory in use
// (54.2), processor load (12.4), free disk (145.6) and battery health in percent of the design
// capacity (98.0). They need no store, so they are taken before it is locked.
struct MachineReadings {
    double memory = 54.2;
    double cpu = 12.4;
    double disk = 145.6;
    double battery_health = 98.0;
};
MachineReadings read_machine(const platform::Platform& platform);

// The dashboard members from the readings, the store (the caller holds its lock), the agents'
// statuses and the active goal. A failed store query gives its member's fallback.
Json mission_control_data(const MachineReadings& readings, database::Database& db,
                          const app_state::AppState& state, const platform::Platform& platform);
// Adds "Sprint Planning & Code Review" fifteen minutes from now to the calendar.
Result<OrderedJson> seed_test_meeting(const CommandCall& call);

}  // namespace vh::ipc
