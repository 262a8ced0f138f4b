#pragma once
// The one door every command passes once its references are resolved: emergency check,
// task-control phrases, alias learning, spoken voice preferences, the redirect of a running
// task, emotion, chained or single execution, reply styling, the assistant's recorded turn and
// the spoken reply. Each early exit skips every later step. The emergency and task-control
// phrases are matched on the text as typed; every later step reads the placeholder text, so
// outside text (a selection, the screen) is only ever data, and whatever goes on to the language
// model, the memory store or an agent is the typed text again.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "pipeline/command_result.hpp"
#include "pipeline/reply_threads.hpp"
#include "resolved_command.hpp"
#include "shell/app_handle.hpp"
#include "voice/voice_characteristics.hpp"

namespace vh::app_state {
struct AppState;
}

namespace vh::pipeline {

inline constexpr std::string_view kResumingSpeech = "Resuming speech";

struct ResolvedCommandOutcome {
    CommandResult result;
    // The reply went to the reply worker, which sets the presence itself once it is spoken.
    bool reply_thread_started = false;
};

// The emergency stop and the task-control phrases, matched on the text as typed (before any
// reference is resolved): the immediate outcome when the text is one of them, after acting.
std::optional<ResolvedCommandOutcome> run_control_phrases(std::string_view typed,
                                                          app_state::AppState& state,
                                                          const shell::AppHandle& app);

// The text learn_from_input may see: only explicit teaching forms without a placeholder or a
// closing question mark (the rest of "alias x = y" / "alias x is y", or "x = y" as written),
// whose shortcut is not a question word or pronoun. None for every other text.
std::optional<std::string> alias_teaching_text(std::string_view text);

// Hears the reply just before it goes to the reply worker (only a reply that is spoken there).
using BeforeReplySpoken = std::function<void(const std::string& reply)>;

ResolvedCommandOutcome execute_resolved_command(
    const conversation_context::ResolvedCommand& command,
    std::optional<voice::VoiceCharacteristics> voice, app_state::AppState& state,
    const shell::AppHandle& app, const BeforeReplySpoken& before_speaking = {});

// A text with no resolved reference (ResolvedCommand::plain).
ResolvedCommandOutcome execute_resolved_command(std::string_view text,
                                                std::optional<voice::VoiceCharacteristics> voice,
                                                app_state::AppState& state,
                                                const shell::AppHandle& app);

}  // namespace vh::pipeline
