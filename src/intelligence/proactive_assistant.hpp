#pragma once
// The proactive monitor: every 30 s it looks at the battery, the calendar and the habit of the
// hour, and on every 30th pass at the active project, the Downloads folder, battery wear, disk,
// memory and the active plan. Something worth saying is spoken and sent as a
// "proactive-suggestion" event, once, until its condition clears or a new item comes up.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "rt/periodic.hpp"
#include "shell/app_handle.hpp"

namespace vh::intelligence::proactive_assistant {

inline constexpr auto kMonitorPeriod = std::chrono::seconds(30);

struct MonitorState {
    std::int32_t pass_count = 0;
    bool low_battery = false;
    bool downloads_crowded = false;
    bool battery_worn = false;
    bool low_disk = false;
    bool high_memory = false;
    std::set<std::int64_t> announced_meetings;
    std::map<std::string, std::int32_t> announced_habits;  // target -> hour
    std::string last_commit_folder;
    std::string last_uncommitted_folder;
    std::string last_failed_step;  // "<goal>:<step name>"
};

class ProactiveMonitor {
public:
    // The Downloads check looks in the home folder of platform::home_folder with the configured
    // fallback (VH_HOME_FALLBACK) unless one is given.
    explicit ProactiveMonitor(shell::AppHandle app,
                              std::optional<std::filesystem::path> home_fallback = std::nullopt);

    // Counts the pass; without a managed state that is all. Otherwise the battery, meetings and
    // habit checks, and on passes 1, 31, 61, ... one desktop snapshot and the slow checks.
    void pass();

    const MonitorState& state() const noexcept { return state_; }

private:
    shell::AppHandle app_;
    std::optional<std::filesystem::path> home_fallback_;
    MonitorState state_;
};

// ProactiveMonitor::pass every 30 s on the platform clock, for the life of the program.
rt::PeriodicTask start_proactive_loop(const shell::AppHandle& app);

}  // namespace vh::intelligence::proactive_assistant
