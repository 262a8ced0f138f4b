#include "parley/scenarios.hpp"

#include <array>
#include <vector>

#include "desktop/control.hpp"
#include "diag/diag.hpp"
#include "intelligence/execution_history.hpp"
#include "pipeline/resolved_command_pipeline.hpp"
#include "text/debug_quote.hpp"
#include "text/numbers.hpp"

namespace vh::parley {
namespace {

// One resolution check: the phrase, the name its result goes by in the failure text, and the
// values of which the result must contain at least one.
struct ResolutionCheck {
    std::string_view phrase;
    std::string_view result_name;
    std::vector<std::string_view> any_of;
};

const std::array<ResolutionCheck, 5>& resolution_checks() {
    static const std::array<ResolutionCheck, 5> checks{{
        {"summarize it", "res_it", {"chrome.exe"}},
        {"open that", "res_that", {kFixtureAddress}},
        {"view last file", "res_last", {"lib.rs", "task.md"}},
        {"open previous one", "res_prev", {"mod.rs"}},
        {"delete them", "res_them", {"code lines"}},
    }};
    return checks;
}

std::string truth(bool value) { return value ? "true" : "false"; }

// A section heading: an empty line, then the heading.
void heading(std::string_view line) {
    diag::out("");
    diag::out(line);
}

// The name Notepad is looked for and closed by.
constexpr std::string_view kNotepadImage = "notepad.exe";

}  // namespace

int report(const Outcome& outcome) {
    if (const auto* failed = std::get_if<CheckFailed>(&outcome)) {
        diag::err(failed->text);
        return kCheckFailedExit;
    }
    if (const auto* history = std::get_if<HistoryError>(&outcome)) {
        diag::err("Error: " + text::debug_quote(history->text));
        return kHistoryErrorExit;
    }
    return 0;
}

void write_fixture(conversation_context::ConversationContext& context) {
    context.last_app = "chrome.exe";
    context.last_file = "task.md";
    context.last_url = std::string(kFixtureAddress);
    context.active_file = "lib.rs";
    context.previous_file = "mod.rs";
    context.selected_text = "code lines";
}

std::optional<std::string> resolution_failure(std::string_view phrase, std::string_view result) {
    for (const ResolutionCheck& check : resolution_checks()) {
        if (check.phrase != phrase) continue;
        std::string condition;
        for (const std::string_view value : check.any_of) {
            if (result.find(value) != std::string_view::npos) return std::nullopt;
            if (!condition.empty()) condition += " || ";
            condition += std::string(check.result_name) + ".contains(\"" + std::string(value) +
                         "\")";
        }
        return "assertion failed: " + condition;
    }
    return std::nullopt;
}

std::optional<std::string> duration_failure(double duration_ms) {
    // Written so that NaN fails too.
    if (duration_ms >= 0.0) return std::nullopt;
    return std::string("assertion failed: last_exec.duration_ms >= 0.0");
}

Outcome resolve_references(Guarded<conversation_context::ConversationContext>& conversation) {
    heading("[1] Testing Conversational Context Reference Resolution...");
    auto locked = conversation.lock();
    if (!locked) return CheckFailed{"Failed to lock the conversation context: " + locked.error()};
    conversation_context::ConversationContext& context = **locked;
    write_fixture(context);
    for (const ResolutionCheck& check : resolution_checks()) {
        const std::string result = context.resolve_text(check.phrase);
        diag::out("  '" + std::string(check.phrase) + "' resolved to: '" + result + "'");
        if (auto failure = resolution_failure(check.phrase, result)) {
            return CheckFailed{std::move(*failure)};
        }
    }
    return Passed{};
}

Outcome verify_launch(const platform::Platform& platform, app_state::AppState& state,
                      const shell::AppHandle& app) {
    heading("[2] Testing Action Verification via 'launch_app' for notepad...");
    // The Notepads running before the test are the user's: they are spared at the end.
    const auto before = desktop::control::process_ids(platform, kNotepadImage);
    const bool running_before = desktop::control::is_process_running(platform, kNotepadImage);
    diag::out("  Is notepad running before test? " + truth(running_before));
    diag::out("  Executing launch_app command for notepad...");
    const auto outcome =
        pipeline::execute_resolved_command("open notepad", std::nullopt, state, app);
    diag::out("  Execution outcome: " + outcome.result.reply);
    const bool running_after = desktop::control::is_process_running(platform, kNotepadImage);
    diag::out("  Is notepad running after test? " + truth(running_after));
    if (!running_after) return CheckFailed{"Notepad should be verified as running"};
    diag::out("  Closing notepad...");
    if (before) {
        (void)desktop::control::close_app_except(platform, "notepad", *before);
    } else {
        diag::err(
            "Parley: not closing notepad: the processes running before the test could not be "
            "listed: " +
            before.error());
    }
    return Passed{};
}

Outcome check_execution_memory(Guarded<database::Database>& db) {
    heading("[3] Testing Task Execution Memory database records...");
    auto locked = db.lock();
    if (!locked) return CheckFailed{"Failed to lock the test database: " + locked.error()};
    const auto history = intelligence::execution_history::get_history(**locked, 5);
    if (!history) return HistoryError{history.error()};
    if (history->empty()) return CheckFailed{"Execution history should not be empty"};
    const database::TaskExecution& last = history->front();
    diag::out("  Last execution: task_name='" + last.task_name + "', command='" + last.command +
              "', success=" + truth(last.success) +
              ", duration_ms=" + text::format_real(last.duration_ms) +
              ", retries=" + std::to_string(last.retries));
    if (auto failure = duration_failure(last.duration_ms)) return CheckFailed{std::move(*failure)};
    return Passed{};
}

}  // namespace vh::parley
