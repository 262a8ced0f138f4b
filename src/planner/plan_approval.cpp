#include "planner/plan_approval.hpp"

#include <utility>

#include "diag/diag.hpp"
#include "planner/step_effects.hpp"

namespace vh::planner {
namespace {

bool has_command(const std::optional<std::string>& command) {
    return command && !command->empty();
}

// Every command of the plan, in the order they would run.
std::vector<std::string> commands_of(const Plan& plan) {
    std::vector<std::string> commands;
    for (const Step& step : plan.steps) {
        if (has_command(step.exec_cmd)) commands.push_back(*step.exec_cmd);
        if (has_command(step.verify_cmd)) commands.push_back(*step.verify_cmd);
    }
    return commands;
}

// "Step <n> deletes files; that cannot be undone." for each step whose command deletes files.
std::vector<std::string> delete_warnings(const Plan& plan) {
    std::vector<std::string> warnings;
    for (std::size_t i = 0; i < plan.steps.size(); ++i) {
        const Step& step = plan.steps[i];
        const bool deletes = (has_command(step.exec_cmd) && step_deletes(*step.exec_cmd)) ||
                             (has_command(step.verify_cmd) && step_deletes(*step.verify_cmd));
        if (deletes) {
            warnings.push_back("Step " + std::to_string(i + 1) +
                               " deletes files; that cannot be undone.");
        }
    }
    return warnings;
}

}  // namespace

bool has_any_command(const Plan& plan) { return !commands_of(plan).empty(); }

bool needs_approval(const PlannedGoal& planned) {
    return planned.model_written && has_any_command(planned.plan);
}

std::string approval_request(const Plan& plan) {
    std::string text = "The plan '" + plan.goal + "' would run these commands:";
    for (std::size_t i = 0; i < plan.steps.size(); ++i) {
        const Step& step = plan.steps[i];
        text += "\n" + std::to_string(i + 1) + ". " + step.name + ": ";
        text += has_command(step.exec_cmd) ? *step.exec_cmd : std::string("(no command)");
        if (has_command(step.verify_cmd)) text += "\n   check: " + *step.verify_cmd;
    }
    for (const std::string& warning : delete_warnings(plan)) text += "\n" + warning;
    return text + "\nSay \"run the plan\" to run these commands, or \"cancel\".";
}

OrderedJson approval_payload(const Plan& plan, std::string_view state) {
    OrderedJson payload = to_json(plan);
    OrderedJson approval = OrderedJson::object();
    approval["state"] = std::string(state);
    approval["commands"] = commands_of(plan);
    approval["warnings"] = delete_warnings(plan);
    payload["approval"] = std::move(approval);
    return payload;
}

PlanApprovals::PlanApprovals(Clock now)
    : now_(std::move(now)),
      held_(std::make_shared<Guarded<std::optional<WaitingPlan>>>()) {
    if (!now_) now_ = [] { return std::chrono::steady_clock::now(); };
}

std::optional<std::string> PlanApprovals::hold(control::TaskManager& tasks, Plan plan,
                                               PlanRunner runner, std::string task_id) {
    std::optional<WaitingPlan> dropped;
    const std::string goal = plan.goal;
    const std::size_t steps = plan.steps.size();
    {
        auto held = held_->lock();
        if (!held) return std::nullopt;
        dropped = std::exchange(held->get(), WaitingPlan{std::move(plan), runner, task_id, now_()});
    }
    if (dropped) tasks.update_status(dropped->task_id, control::TaskStatus::Cancelled);
    tasks.register_task(task_id, goal, control::Priority::P2, steps);
    tasks.update_status(task_id, control::TaskStatus::Waiting);
    diag::out("PlanApprovals: Plan for goal '" + goal + "' waits for approval.");
    if (!dropped) return std::nullopt;
    return dropped->plan.goal;
}

TakenPlan PlanApprovals::take(control::TaskManager& tasks) {
    std::optional<WaitingPlan> taken;
    {
        auto held = held_->lock();
        if (!held) return {};
        taken = std::exchange(held->get(), std::nullopt);
    }
    if (!taken) return {};
    if (now_() - taken->made >= kApprovalLifetime) {
        tasks.update_status(taken->task_id, control::TaskStatus::Cancelled);
        diag::out("PlanApprovals: Plan for goal '" + taken->plan.goal + "' expired unapproved.");
        return TakenPlan{std::nullopt, std::move(taken)};
    }
    return TakenPlan{std::move(taken), std::nullopt};
}

std::optional<WaitingPlan> PlanApprovals::drop(control::TaskManager& tasks) {
    std::optional<WaitingPlan> dropped;
    {
        auto held = held_->lock();
        if (!held) return std::nullopt;
        dropped = std::exchange(held->get(), std::nullopt);
    }
    if (dropped) tasks.update_status(dropped->task_id, control::TaskStatus::Cancelled);
    return dropped;
}

bool PlanApprovals::waiting() const {
    auto held = held_->lock();
    return held && held->get() && now_() - held->get()->made < kApprovalLifetime;
}

}  // namespace vh::planner
