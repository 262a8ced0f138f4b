#include "agents/agent_steps.hpp"

#include <exception>

#include "diag/diag.hpp"
#include "text/unicode.hpp"

namespace vh::agents {

void emit_agent_steps(const shell::AppHandle& app, const std::string& goal,
                      const std::vector<planner::Step>& steps) {
    try {
        OrderedJson list = OrderedJson::array();
        for (const planner::Step& step : steps) list.push_back(planner::to_json(step));
        app.emit("planner-update", OrderedJson{{"goal", goal}, {"steps", std::move(list)}});
    } catch (const std::exception&) {
        // The pages miss one update; the agent carries on.
    }
}

AgentOutcome stopped_outcome(std::string_view detail) {
    std::string text(kStoppedText);
    if (!detail.empty()) text += ": " + std::string(detail);
    return err(std::move(text));
}

bool is_stopped(const AgentOutcome& outcome) {
    if (outcome) return false;
    const std::string_view text = outcome.error();
    return text == kStoppedText ||
           (text.starts_with(kStoppedText) && text.substr(kStoppedText.size()).starts_with(": "));
}

AgentRun::AgentRun(const shell::AppHandle& app, std::string goal, std::string_view start_line,
                   const std::vector<StepText>& steps, UpdateUi update_ui, std::stop_token stop)
    : app_(app), goal_(std::move(goal)), update_ui_(update_ui), stop_(std::move(stop)) {
    print_spaced(start_line);
    steps_.reserve(steps.size());
    for (const auto& [name, description] : steps) {
        steps_.push_back(planner::Step{std::string(name), std::string(description), "Pending",
                                       std::nullopt, std::nullopt});
    }
    send();
}

bool AgentRun::running(std::size_t step) {
    if (stop_requested()) return false;
    steps_.at(step).status = "Running";
    send();
    return true;
}

AgentOutcome AgentRun::stopped(std::string_view detail) {
    bool changed = false;
    for (planner::Step& step : steps_) {
        if (step.status != "Running") continue;
        step.status = "Failed";
        step.description = std::string(kStoppedText);
        changed = true;
    }
    if (changed) send();
    return stopped_outcome(detail);
}

void AgentRun::done(std::size_t step, std::string_view status,
                    std::optional<std::string> description) {
    planner::Step& changed = steps_.at(step);
    changed.status = std::string(status);
    if (description) changed.description = std::move(*description);
    send();
}

void print_spaced(std::string_view line) {
    diag::out(line);
    diag::out("");
}

std::string lower_goal(std::string_view goal) { return text::to_lower(goal); }

}  // namespace vh::agents
