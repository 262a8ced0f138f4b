#include "planner/plan_step_loop.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "app_state.hpp"
#include "diag/diag.hpp"
#include "intelligence/execution_history.hpp"
#include "planner/step_effects.hpp"
#include "planner/task_executor.hpp"
#include "planner/verification_engine.hpp"

namespace vh::planner {
namespace {

using control::TaskStatus;

class StepLoop {
public:
    explicit StepLoop(PlanRun run)
        : run_(std::move(run)),
          tasks_(*run_.services.tasks),
          stop_(tasks_.get_stop_token(run_.task_id)),
          payload_(to_json(run_.plan)) {}

    void run() {
        emit();
        run_steps();
        tasks_.update_status(run_.task_id, final_status_);
        diag::out("PlannerEngine: Finished plan execution.");
    }

private:
    void run_steps() {
        const std::size_t count = run_.plan.steps.size();
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t n = i + 1;
            if (!check("PlannerEngine: Plan execution cancelled.")) return;
            tasks_.wait_if_paused(run_.task_id);
            constexpr std::string_view kPostPause =
                "PlannerEngine: Plan execution cancelled post-pause.";
            if (!check(kPostPause)) return;
            tasks_.update_progress(run_.task_id, n, count);

            const Step& step = run_.plan.steps[i];
            if (runs_nothing(step)) {
                set_status(i, "Not run");
                emit();
                write_back(false);
                continue;
            }
            set_status(i, "Running");
            emit();
            if (!write_back(true)) return stop_step(i, kPostPause);

            const StepRecord record(step.exec_cmd.value_or(""));
            const bool performed = !step.exec_cmd || perform(n, *step.exec_cmd, step.name);
            if (performed && step.exec_cmd) {
                record.finished(tasks_, run_.services.files, run_.task_id, step.name);
            }
            if (!check("PlannerEngine: Plan execution cancelled during step execution.")) {
                return stop_step(i);
            }
            const bool verified = performed && verifier().verify_step(step.verify_cmd);
            if (!check("PlannerEngine: Plan execution cancelled during step verification.")) {
                return stop_step(i);
            }
            set_status(i, verified ? "Completed" : "Failed");
            emit();
            write_back(false);
            if (!verified) {
                final_status_ = TaskStatus::Failed;
                return;
            }
        }
    }

    // The step under way when the plan was stopped shows "Stopped" (never "Running" for good).
    void stop_step(std::size_t index, std::optional<std::string_view> message = std::nullopt) {
        if (message) cancel(*message);
        set_status(index, "Stopped");
        emit();
        write_back(false);
    }

    // Runs the step's command, prints and records the outcome; whether it succeeded.
    bool perform(std::size_t n, const std::string& command, const std::string& name) {
        diag::out("PlannerEngine: Executing step " + std::to_string(n) + ": " + command);
        const auto started = now();
        const Result<std::string> ran = executor().execute_cmd(command);
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(now() - started).count();
        const double elapsed_ms = static_cast<double>(elapsed);
        if (ran) {
            diag::out("PlannerEngine: Step " + std::to_string(n) + " execution succeeded: " + *ran);
        } else {
            diag::err("PlannerEngine: Step " + std::to_string(n) + " execution failed: " +
                      ran.error());
        }
        record(name, command, ran, elapsed_ms);
        return ran.has_value();
    }

    void record(const std::string& name, const std::string& command,
                const Result<std::string>& ran, double elapsed_ms) {
        const auto state = run_.app.state<app_state::AppState>();
        if (!state || !state->db) return;
        auto db = state->db->lock();
        if (!db) return;
        const std::string& output = ran ? *ran : ran.error();
        const std::optional<std::string_view> error =
            ran ? std::nullopt : std::optional<std::string_view>(ran.error());
        (void)intelligence::execution_history::log_command(**db, name, command, output,
                                                           ran.has_value(), error, elapsed_ms, 0);
        (void)(*db)->log_performance_metric("action_execution", elapsed_ms);
    }

    // True to go on. The registry is asked while the cell's lock is held (active-goal lock,
    // then registry lock); a poisoned cell reads as empty.
    bool check(std::string_view message) {
        bool go = false;
        {
            auto guard = run_.cell->lock();
            go = guard && guard->get().plan.has_value() && !tasks_.is_cancelled(run_.task_id);
        }
        if (!go) cancel(message);
        return go;
    }

    void cancel(std::string_view message) {
        diag::out(std::string(message));
        final_status_ = TaskStatus::Cancelled;
    }

    // Changes a step's status in the plan and in the event payload, which is built once and
    // kept equal to the plan, so no event rebuilds the whole plan's JSON.
    void set_status(std::size_t index, const char* status) {
        run_.plan.steps[index].status = status;
        payload_["steps"][index]["status"] = status;
        unwritten_.push_back(index);
    }

    // Makes the cell hold the plan unless the cell is empty or poisoned. With `recheck`, a
    // cancelled task also writes nothing; false means the plan must stop. When nobody has
    // changed the cell since this loop's last write, only the statuses set since are written;
    // otherwise the whole plan is copied.
    bool write_back(bool recheck) {
        auto guard = run_.cell->lock();
        if (!guard) return false;
        ActiveGoal& goal = guard->get();
        if (!goal.plan) return false;
        if (recheck && tasks_.is_cancelled(run_.task_id)) return false;
        if (written_ == goal.changes) {
            for (const std::size_t i : unwritten_) {
                goal.plan->steps[i].status = run_.plan.steps[i].status;
            }
        } else {
            *goal.plan = run_.plan;
        }
        unwritten_.clear();
        written_ = ++goal.changes;
        return true;
    }

    void emit() { run_.app.emit("planner-update", payload_); }

    std::chrono::steady_clock::time_point now() const {
        return run_.services.clock ? run_.services.clock->steady_now()
                                   : std::chrono::steady_clock::now();
    }
    TaskExecutor executor() const {
        return TaskExecutor{run_.services.command_shell, run_.services.command_limit, stop_};
    }
    VerificationEngine verifier() const {
        return VerificationEngine{run_.services.command_shell, run_.services.command_limit, stop_};
    }

    PlanRun run_;
    control::TaskManager& tasks_;
    std::stop_token stop_;
    OrderedJson payload_;
    // The cell's change count after this loop's last write (none before the first), and the
    // steps whose status changed since.
    std::optional<std::uint64_t> written_;
    std::vector<std::size_t> unwritten_;
    TaskStatus final_status_ = TaskStatus::Completed;
};

}  // namespace

void run_plan_steps(PlanRun run) { StepLoop(std::move(run)).run(); }

namespace {

std::string task_id_with(std::string_view prefix, const std::string& goal) {
    std::string id = std::string(prefix) + goal;
    for (std::size_t i = prefix.size(); i < id.size(); ++i) {
        if (id[i] == ' ') id[i] = '_';
    }
    return id;
}

}  // namespace

std::string plan_task_id(const std::string& goal) { return task_id_with("plan_", goal); }

std::string goal_task_id(const std::string& goal) { return task_id_with("goal_", goal); }

}  // namespace vh::planner
