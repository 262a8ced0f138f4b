#pragma once
// The behaviour tracker: every 10 s it notes the application in front in the behaviour log,
// when the process or title changed, or once a minute while nothing changes.

#include <chrono>
#include <optional>
#include <string>

#include "rt/periodic.hpp"
#include "shell/app_handle.hpp"

namespace vh::intelligence::habit_engine {

inline constexpr auto kTrackerPeriod = std::chrono::seconds(10);
inline constexpr auto kUnchangedLogInterval = std::chrono::seconds(60);

// The last row logged; empty names and the task's start at first.
struct TrackerState {
    std::string last_process;
    std::string last_title;
    std::chrono::steady_clock::time_point last_logged;
};

// One pass: a snapshot from the managed state's snapshot provider (no managed state: nothing);
// "unknown" and the assistant itself are skipped; an unchanged window within 60 s of the last
// row is skipped; otherwise one row, under the store's lock (poisoned: nothing). A failed
// insert prints "HabitEngine: Failed to log behavior: <error>" and leaves the state, so the
// next pass tries again.
void tracker_pass(const shell::AppHandle& app, TrackerState& state);

// tracker_pass every 10 s on the platform clock, for the life of the program.
rt::PeriodicTask start_tracker(const shell::AppHandle& app);

}  // namespace vh::intelligence::habit_engine
