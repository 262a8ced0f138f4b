#pragma once
// The figures the overlay, the command-center dashboard and the developer console poll: the
// health report, the self-diagnostics, the mission-control summary, and a test meeting for the
// proactive reminder.

#include <optional>
#include <string_view>

#include "ipc/command_call.hpp"
#include "platform/platform.hpp"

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

// {action_latency_ms, cpu_usage, groq_latency_ms, issues, latency_ms, ram_usage} from the
// health report; fixed figures when the store's lock is poisoned.
Result<OrderedJson> get_system_stats(const CommandCall& call);
// The diagnostics report; a fixed all-offline report when the store's lock is poisoned.
Result<OrderedJson> get_self_diagnostics(const CommandCall& call);
// The fifteen dashboard members, sorted. The machine readings are taken before the store is
// locked; a poisoned store fails the call.
Result<OrderedJson> get_mission_control_data(const CommandCall& call);
// Adds "Sprint Planning & Code Review" fifteen minutes from now to the calendar.
Result<OrderedJson> seed_test_meeting(const CommandCall& call);

}  // namespace vh::ipc
