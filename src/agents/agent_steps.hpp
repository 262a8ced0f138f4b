#pragma once
// What every agent shows while it works: its own step list, sent to the pages as
// "planner-update" {goal, steps} after each change, and the start line on the console; and how
// it ends when it is told to stop.

#include <cstddef>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "planner/plan.hpp"
#include "shell/app_handle.hpp"

namespace vh::agents {

// An agent's outcome: its success text, or its failure text as the error.
using AgentOutcome = Result<std::string>;

// The outcome of an agent that ended because it was told to stop, which is neither done nor
// failed: the error "Stopped", or "Stopped: <detail>" with a detail.
inline constexpr std::string_view kStoppedText = "Stopped";
AgentOutcome stopped_outcome(std::string_view detail = {});
bool is_stopped(const AgentOutcome& outcome);

// Sends {"goal", "steps"} (each step in its JSON form, the commands null) to every window as
// "planner-update". A failed emission is ignored.
void emit_agent_steps(const shell::AppHandle& app, const std::string& goal,
                      const std::vector<planner::Step>& steps);

// Each agent type's update_ui has this shape; all of them forward to emit_agent_steps.
using UpdateUi = void (*)(const shell::AppHandle&, const std::string&,
                          const std::vector<planner::Step>&);

// A step's name and description.
using StepText = std::pair<std::string_view, std::string_view>;

// One agent's run of its steps. Construction prints the start line followed by an empty line
// and sends the list with every step "Pending"; each change below sends the whole list once.
// The stop token is the agent's: it checks it before each step (running) and before it writes
// anything (stop_requested).
class AgentRun {
public:
    AgentRun(const shell::AppHandle& app, std::string goal, std::string_view start_line,
             const std::vector<StepText>& steps, UpdateUi update_ui, std::stop_token stop = {});

    // Marks the step "Running"; false, with nothing changed or sent, once a stop is requested.
    [[nodiscard]] bool running(std::size_t step);
    // The status ("Completed" or "Failed") and, when given, the step's new description.
    void done(std::size_t step, std::string_view status,
              std::optional<std::string> description = std::nullopt);
    void completed(std::size_t step, std::optional<std::string> description = std::nullopt) {
        done(step, "Completed", std::move(description));
    }
    void failed(std::size_t step, std::optional<std::string> description = std::nullopt) {
        done(step, "Failed", std::move(description));
    }

    bool stop_requested() const noexcept { return stop_.stop_requested(); }
    const std::stop_token& stop_token() const noexcept { return stop_; }
    // Ends the run at a stop: a step still "Running" becomes "Failed" with the description
    // "Stopped" (sent once when there is one), and the outcome is stopped_outcome(detail).
    AgentOutcome stopped(std::string_view detail = {});

    const std::string& goal() const noexcept { return goal_; }
    const std::vector<planner::Step>& steps() const noexcept { return steps_; }

private:
    void send() const { update_ui_(app_, goal_, steps_); }

    const shell::AppHandle& app_;
    std::string goal_;
    std::vector<planner::Step> steps_;
    UpdateUi update_ui_;
    std::stop_token stop_;
};

// Writes the line and then an empty line: the console form of the agents' lines that end with
// a line break of their own.
void print_spaced(std::string_view line);

// The goal lower-cased, for the agents' keyword tests inside their bodies.
std::string lower_goal(std::string_view goal);

}  // namespace vh::agents
