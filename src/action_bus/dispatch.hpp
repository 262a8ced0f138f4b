#pragma once
// The dispatch procedure: announce the request, record the turn, run the chosen executor under
// a per-attempt time limit with retries and growing pauses, record the execution and announce
// its outcome. Blocks the calling thread for every attempt and pause; each wait ends at once
// when stop is requested. A stop requested before an attempt, during it (whatever the handler
// answered) or during a pause makes the dispatch answer "Action cancelled" with no record and
// no closing events.

#include <chrono>
#include <cstdint>
#include <stop_token>

#include "action_bus/action_types.hpp"
#include "action_bus/dispatch_state.hpp"
#include "platform/clock.hpp"
#include "shell/app_handle.hpp"

namespace vh::action_bus {

inline constexpr std::uint64_t kDefaultTimeoutSeconds = 30;
inline constexpr const char* kCancelledText = "Action cancelled";

// The final response. Never fails; shared state it cannot lock is skipped.
ActionResponse run_dispatch(const DispatchState& state, const ActionRequest& request,
                            shell::AppHandle& app, std::stop_token stop);

// The pause before retry number `counter`: 500 ms times counter, saturating at the longest
// duration.
platform::Clock::Duration retry_pause(std::uint64_t counter);

// The record's retries column: min(counter, INT32_MAX).
std::int32_t retries_column(std::uint64_t counter);

// now + step, or SteadyTime::max() (no limit) when the sum does not fit.
platform::Clock::SteadyTime saturating_deadline(platform::Clock::SteadyTime now,
                                               platform::Clock::Duration step);

// now + seconds, saturating as above, for a count of seconds of any size.
platform::Clock::SteadyTime deadline_after_seconds(platform::Clock::SteadyTime now,
                                                   std::uint64_t seconds);

}  // namespace vh::action_bus
