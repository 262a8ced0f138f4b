#pragma once
// The user's answer to a plan that waits for approval: a yes runs it (a background plan starts
// and is followed on the Planner tab; a goal command's plan runs here and answers with its
// report), a "cancel" drops it. Typed and spoken phrases and the Planner tab's Approve button
// (the IPC command approve_plan) come here.

#include <optional>
#include <string>

#include "core/json.hpp"
#include "core/result.hpp"
#include "ipc/command_call.hpp"
#include "shell/app_handle.hpp"

namespace vh::app_state {
struct AppState;
}

namespace vh::planner {

inline constexpr std::string_view kNothingToApprove = "No plan is waiting for your approval.";

// Runs the waiting plan and gives the reply: "Running the plan '<goal>'." for a background
// plan, the report for a goal command's plan; kNothingToApprove when none waits; "The plan
// '<goal>' waited more than 10 minutes and expired; nothing was run." for an expired one. The
// pages get "planner-update" with the approval state ("approved" or "expired").
std::string approve_waiting_plan(const shell::AppHandle& app, app_state::AppState& state);

// Drops the waiting plan: "Cancelled the plan '<goal>'; none of its commands ran.", with
// "planner-update" in the state "cancelled"; none when no plan waited.
std::optional<std::string> cancel_waiting_plan(const shell::AppHandle& app,
                                               app_state::AppState& state);

// approve_plan(): approve_waiting_plan's reply, which is also recorded in the dialogue; fails
// with kNothingToApprove when no plan waits.
Result<OrderedJson> approve_plan_command(const ipc::CommandCall& call);

}  // namespace vh::planner
