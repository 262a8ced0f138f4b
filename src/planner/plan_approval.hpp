#pragma once
// Plans that wait for the user's yes. A plan a language model wrote runs commands the user has
// not seen, so when any of its steps holds a command it is shown first, command by command, and
// waits: "run the plan" (or the Planner tab's Approve button) runs it, "cancel" drops it, and
// after ten minutes it expires. Only one plan waits at a time; a newer one replaces it. Approval
// is for that plan alone and is never remembered. Plans of the program's own (the rule table)
// need none.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "control/task_manager.hpp"
#include "core/guarded.hpp"
#include "core/json.hpp"
#include "planner/plan.hpp"

namespace vh::planner {

// A plan and whether a language model wrote it.
struct PlannedGoal {
    Plan plan;
    bool model_written = false;
};

// How an approved plan runs: in the background with the Planner tab following it, or in the
// foreground of the goal command, answering with its report.
enum class PlanRunner { Background, Goal };

inline constexpr std::chrono::minutes kApprovalLifetime{10};

// Whether any step of the plan holds a command (an empty one counts as none).
bool has_any_command(const Plan& plan);

// Whether the plan must wait for approval: a model wrote it and a step holds a command.
bool needs_approval(const PlannedGoal& planned);

// What the user is shown: "The plan '<goal>' would run these commands:", one line per command
// exactly as it will run ("1. <step name>: <command>", "   check: <command>"), a line for each
// step that deletes files ("Step <n> deletes files; that cannot be undone."), then 'Say "run
// the plan" to run these commands, or "cancel".'
std::string approval_request(const Plan& plan);

// The "planner-update" payload of a plan in its approval state: the plan's JSON with
// "approval": {"state": "waiting"|"approved"|"cancelled"|"expired", "commands": [...],
// "warnings": [the delete warnings]}.
OrderedJson approval_payload(const Plan& plan, std::string_view state);

struct WaitingPlan {
    Plan plan;
    PlanRunner runner = PlanRunner::Background;
    std::string task_id;
    std::chrono::steady_clock::time_point made;
};

// What taking the waiting plan found.
struct TakenPlan {
    std::optional<WaitingPlan> plan;  // the plan, when one waited and had not expired
    std::optional<WaitingPlan> expired;  // the plan that had expired, when that is what waited
};

class PlanApprovals {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // `now` is the steady clock when empty. Copies share the waiting plan.
    explicit PlanApprovals(Clock now = {});

    // Makes the plan the waiting one, shown in `tasks` as a Waiting task `task_id`; a plan
    // that waited before is dropped, its task Cancelled. Gives the dropped plan's goal, if any.
    std::optional<std::string> hold(control::TaskManager& tasks, Plan plan, PlanRunner runner,
                                    std::string task_id);
    // Takes the waiting plan for running. An expired plan is not given to run: its task is
    // Cancelled and it comes back as `expired`.
    TakenPlan take(control::TaskManager& tasks);
    // Drops the waiting plan (its task Cancelled) and gives it; none when no plan waited.
    std::optional<WaitingPlan> drop(control::TaskManager& tasks);
    // Whether a plan waits now (an expired one does not).
    bool waiting() const;

private:
    Clock now_;
    std::shared_ptr<Guarded<std::optional<WaitingPlan>>> held_;
};

}  // namespace vh::planner
