#include "control/stop_wording.hpp"

#include "text/unicode.hpp"

namespace vh::control {
namespace {

std::string joined(const std::vector<std::string>& items, std::string_view last_separator) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += i + 1 == items.size() ? std::string(last_separator) : ", ";
        text += items[i];
    }
    return text;
}

// " Could not undo everything: <error>; <error>." or nothing.
std::string failures_sentence(const RollbackReport& report) {
    if (report.failures.empty()) return {};
    std::vector<std::string> errors;
    for (const RollbackFailure& failure : report.failures) errors.push_back(failure.error);
    return " Could not undo everything: " + joined(errors, "; ") + ".";
}

std::string agents_text(std::size_t agents) {
    return std::to_string(agents) + (agents == 1 ? " agent" : " agents");
}

}  // namespace

std::string task_label(std::string_view id, std::string_view description) {
    const std::string quoted = "'" + std::string(description) + "'";
    if (id.starts_with("plan_") || id.starts_with("goal_")) return "the plan " + quoted;
    return quoted;
}

std::string task_label(const TaskManager& tasks, std::string_view id) {
    const auto snapshot = tasks.get_task_snapshot(id);
    return task_label(id, snapshot ? std::string_view(snapshot->description) : id);
}

std::string stopped_list(const std::vector<StoppedTask>& tasks, std::size_t agents) {
    std::vector<std::string> items;
    for (const StoppedTask& task : tasks) items.push_back(task.label);
    if (agents > 0) items.push_back(agents_text(agents));
    return joined(items, " and ");
}

std::string rollback_clause(const RollbackReport& report) {
    std::string clause;
    if (report.complete()) {
        return report.undone > 0 ? " and rolled back its changes."
                                 : "; it had changed nothing that needs rolling back.";
    }
    if (report.undone > 0) clause += " and rolled back its other changes.";
    if (!report.lasting_changes.empty()) {
        clause += (report.undone > 0 ? " Its finished steps were not undone: "
                                     : "; its finished steps were not undone: ") +
                  joined(report.lasting_changes, ", ") + ".";
    } else if (report.undone == 0) {
        clause += ".";
    }
    clause += failures_sentence(report);
    return clause;
}

std::string stop_reply(const std::vector<StoppedTask>& tasks, std::size_t agents,
                       std::string_view nothing) {
    if (tasks.empty()) {
        return agents > 0 ? "Stopped " + agents_text(agents) + "." : std::string(nothing);
    }
    std::string reply;
    for (const StoppedTask& task : tasks) {
        if (!reply.empty()) reply += ' ';
        reply += "Stopped " + task.label + rollback_clause(task.rollback);
    }
    if (agents > 0) reply += " Also stopped " + agents_text(agents) + ".";
    return reply;
}

std::string undo_reply(const StoppedTask& task) {
    const RollbackReport& report = task.rollback;
    if (report.undone == 0 && report.failures.empty()) {
        return text::upper_first(task.label) + " had nothing left to undo.";
    }
    std::string reply = "Undid " + task.label;
    reply +=
        report.failures.empty() ? ": rolled back its changes." : ": rolled back what it could.";
    return reply + failures_sentence(report);
}

}  // namespace vh::control
