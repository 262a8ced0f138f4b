#pragma once
// The assistant's picture of its situation, assembled afresh on every request: itself (load,
// goal, open steps, health), the world it sees (foreground window, browser address, project
// folder and file, clipboard), the user (name, focus, a predicted habit) and a short timeline
// of recent commands and corrections. Nothing is stored; the records are written only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "platform/platform.hpp"

namespace vh::app_state {
struct AppState;
}

namespace vh::consciousness {

struct SelfState {
    double cpu_load = 0.0;
    double ram_usage_mb = 0.0;
    std::string active_goal;
    std::vector<std::string> pending_tasks;
    std::uint8_t health_score = 0;
};

struct WorldState {
    std::string window_title;
    std::string process_name;
    std::optional<std::string> browser_url;
    std::optional<std::string> active_file;
    std::optional<std::string> active_folder;
    std::optional<std::string> clipboard_text;
};

struct UserState {
    std::string user_name;
    std::string focus_state;
    std::optional<std::string> predicted_habit;
};

struct TimelineEntry {
    std::string timestamp;
    std::string event_type;  // "Command" or "Correction"
    std::string description;

    friend bool operator==(const TimelineEntry&, const TimelineEntry&) = default;
};

// Objects with their keys sorted; an absent text is null.
Json to_json(const SelfState& state);
Json to_json(const WorldState& state);
Json to_json(const UserState& state);
Json to_json(const TimelineEntry& entry);

namespace self_state {
// Load and memory from a fresh health report (12.4 and 112.4 when the store's lock is
// poisoned), the active plan's goal ("Idle") and its Pending or Running step names, and the
// diagnostics' health score (98 when poisoned).
SelfState get_self_state(const app_state::AppState& state, const platform::Platform& platform);
}  // namespace self_state

namespace world_state {
// The current screen context ("unknown", "unknown.exe" and no address or clipboard without
// one) and the last work session's folder and first open file.
WorldState get_world_state(const app_state::AppState& state);
}  // namespace world_state

namespace user_state {
// The setting user_first_name ("User" when blank or absent), the focus from the current screen
// context's process ("Idle" without one; "Focused Work" when it holds "code" or "studio", case
// counting; else "Active") and "Launch <app> (<category>)" from the first preferred application.
UserState get_user_state(const app_state::AppState& state);
}  // namespace user_state

namespace timeline {
// The last five executions and the last three corrections, newest first by timestamp text
// (stable on ties); empty when the store's lock is poisoned.
std::vector<TimelineEntry> get_recent_timeline(const app_state::AppState& state);
}  // namespace timeline

// {self_state, timeline, user_state, world_state} with every object's keys sorted.
Json get_current_state(const app_state::AppState& state, const platform::Platform& platform);

}  // namespace vh::consciousness
