#include "pipeline/resolved_command_pipeline.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <utility>
#include <vector>

#include "app_state.hpp"
#include "consciousness/presence.hpp"
#include "control/control_phrases.hpp"
#include "control/emergency_stop.hpp"
#include "control/stop_wording.hpp"
#include "control/task_cancellation.hpp"
#include "core/never_destroyed.hpp"
#include "dev_log.hpp"
#include "diag/diag.hpp"
#include "intelligence/command_registry.hpp"
#include "intelligence/learning_engine.hpp"
#include "ipc/assistant_events.hpp"
#include "ipc/events.hpp"
#include "pipeline/chained_commands.hpp"
#include "pipeline/single_command.hpp"
#include "pipeline/task_control.hpp"
#include "text/numbers.hpp"
#include "text/unicode.hpp"
#include "voice/tts.hpp"
#include "voice/voice_preferences.hpp"

namespace vh::pipeline {
namespace {

using conversation_context::ResolvedCommand;

// Speaks one reply, on the reply worker, while holding the speaking lock until the speech
// output falls silent (or the cap passes), with the presence Speaking meanwhile and Monitoring after. With the lock
// poisoned nothing is spoken, but the presence still returns to Monitoring: the typed entry
// leaves that to this thread.
void speak_reply(const std::string& reply, const shell::AppHandle& app) {
    const auto state = app.state<app_state::AppState>();
    auto speaking = app_state::tts_mutex().lock();
    if (!speaking) {
        if (state) {
            consciousness::set_presence_state(app, *state,
                                              consciousness::PresenceState::Monitoring);
        }
        return;
    }
    if (state) {
        consciousness::set_presence_state(app, *state, consciousness::PresenceState::Speaking);
    }
    (void)voice::tts::speak(reply);
    (void)voice::tts::wait_until_silent(std::chrono::steady_clock::now() +
                                        reply_speech_settings().speaking_cap);
    if (!state) return;
    const bool was_speaking =
        state->voice_state && voice::set_voice_state_if(*state->voice_state,
                                                        voice::VoiceState::Speaking,
                                                        voice::VoiceState::Idle);
    if (was_speaking) ipc::emit_voice_state(app, voice::VoiceState::Idle, "", "");
    consciousness::set_presence_state(app, *state, consciousness::PresenceState::Monitoring);
}

double as_number(float value) {
    return text::parse_real_strict(voice::format_f32(value)).value_or(static_cast<double>(value));
}

// The spoken voice-preference commands; the reply when the text was one.
std::optional<std::string> handle_voice_preferences(const std::string& text,
                                                    app_state::AppState& state,
                                                    const shell::AppHandle& app) {
    auto db = state.db->lock();
    if (!db) return std::nullopt;
    voice::VoicePreferences prefs = voice::VoicePreferences::load_from_db(**db);
    auto reply = voice::VoicePreferences::handle_voice_commands(prefs, text, **db);
    if (!reply) return std::nullopt;
    OrderedJson payload = OrderedJson::object();
    payload["voice_personality"] = voice::personality_name(prefs.personality);
    payload["voice_preferred_voice"] = prefs.preferred_voice;
    payload["voice_speaking_speed"] = as_number(prefs.speaking_speed);
    payload["voice_volume"] = as_number(prefs.volume);
    app.emit(ipc::events::kSettingsChange, payload);
    (void)queue_reply([spoken = *reply] {
        auto speaking = app_state::tts_mutex().lock();
        if (speaking) (void)voice::tts::speak(spoken);
    });
    return reply;
}

// A new command takes the place of the running task, which is cancelled and rolled back; a
// question never does (asking about the work must not end it).
void redirect_active_task(const ResolvedCommand& command, app_state::AppState& state,
                          const shell::AppHandle& app) {
    if (control::is_question(command.typed())) return;
    control::TaskManager& tasks = *state.services->task_manager;
    const auto id = tasks.get_active_task_id();
    if (!id) return;
    diag::out("execute_resolved_command: Redirecting task '" + *id + "' to new goal '" +
              command.typed() + "'");
    const control::StoppedTask stopped{control::task_label(tasks, *id),
                                       control::cancel_and_rollback_report(tasks, *id)};
    ipc::emit_assistant_dialogue(app, "Discarding previous task for the new request: " +
                                          control::stop_reply({stopped}, 0, ""));
}

voice::Emotion detect_emotion(const std::string& text, app_state::AppState& state,
                              const shell::AppHandle& app) {
    std::vector<database::ConversationEntry> history;
    if (auto db = state.db->lock()) {
        if (auto rows = (*db)->get_conversation_history(10)) history = std::move(*rows);
    }
    const voice::Emotion emotion =
        state.services->emotion_engine->detect_emotion(text, history).emotion;
    const std::string name(voice::emotion_name(emotion));
    diag::out("Voice & Emotion System: Detected emotion: " + text::upper_first(name));
    dev_log::log_dev_event(app, "Voice", "info", "Detected user emotion: " + name);
    if (auto db = state.db->lock()) (void)(*db)->set_setting("voice_active_emotion", name);
    return emotion;
}

std::string style_reply(const std::string& reply, voice::Emotion emotion,
                        app_state::AppState& state) {
    std::string personality = "assistant";
    if (auto db = state.db->lock()) {
        if (auto stored = (*db)->get_setting("voice_personality"); stored && *stored) {
            personality = **stored;
        }
    }
    const voice::PersonalityMode mode = voice::personality_from_str(personality);
    const std::string adapted =
        state.services->voice_manager->get_adapted_phrasing(reply, emotion, mode);
    const voice::SpeechStyle style = state.services->speech_style->determine_style(emotion, mode);
    return state.services->speech_style->format_text_style(adapted, style);
}

void record_reply(const std::string& reply, app_state::AppState& state,
                  const shell::AppHandle& app) {
    if (auto context = state.conversation->lock()) {
        (*context)->add_history(std::string(ipc::kAssistantName), reply);
    }
    auto db = state.db->lock();
    if (!db) return;
    (void)(*db)->add_conversation_entry(ipc::kAssistantName, reply);
    ipc::emit_assistant_dialogue(app, reply);
}

// The application words of the state's command registry (a built-in registry without one).
const intelligence::Vocabulary& vocabulary_of(const app_state::AppState& state) {
    if (state.intelligence_core) return state.intelligence_core->intent_engine().vocabulary();
    return never_destroyed<intelligence::CommandRegistry>().vocabulary();
}

ResolvedCommandOutcome immediate(std::string reply) {
    return {CommandResult{std::move(reply), 1.0, 0, true}, false};
}

}  // namespace

std::optional<ResolvedCommandOutcome> run_control_phrases(std::string_view typed,
                                                          app_state::AppState& state,
                                                          const shell::AppHandle& app) {
    if (control::is_emergency_command(typed)) {
        return immediate(state.services->emergency_stop->trigger(app, state));
    }
    if (auto reply = check_task_control(control_form(typed), app, state)) {
        return immediate(std::move(*reply));
    }
    return std::nullopt;
}

std::optional<std::string> alias_teaching_text(std::string_view text) {
    if (text.find(conversation_context::kPlaceholderOpen) != std::string_view::npos) {
        return std::nullopt;
    }
    const std::string trimmed = text::trim(text);
    if (trimmed.ends_with("?")) return std::nullopt;
    std::string offered;
    std::string_view separator;
    if (text::to_lower(trimmed).starts_with("alias ")) {
        offered = trimmed.substr(6);
        if (offered.find(" = ") != std::string::npos) {
            separator = " = ";
        } else if (text::to_lower(offered).find(" is ") != std::string::npos) {
            separator = " is ";
        } else {
            return std::nullopt;
        }
    } else if (text.find(" = ") != std::string_view::npos) {
        offered = std::string(text);
        separator = " = ";
    } else {
        return std::nullopt;
    }
    const std::string lower_offered = text::to_lower(offered);
    const std::string shortcut = text::trim(lower_offered.substr(0, lower_offered.find(separator)));
    static constexpr std::array<std::string_view, 20> kNotShortcuts = {
        "what", "who",   "where", "when",  "why",   "how",  "which", "it", "this", "that",
        "these", "those", "there", "here", "he",    "she",  "they",  "we", "you",  "i"};
    if (std::find(kNotShortcuts.begin(), kNotShortcuts.end(), shortcut) != kNotShortcuts.end()) {
        return std::nullopt;
    }
    return offered;
}

ResolvedCommandOutcome execute_resolved_command(const ResolvedCommand& command,
                                                std::optional<voice::VoiceCharacteristics> voice,
                                                app_state::AppState& state,
                                                const shell::AppHandle& app,
                                                const BeforeReplySpoken& before_speaking) {
    (void)voice;  // accepted for the spoken road; nothing reads it yet
    if (auto stopped = run_control_phrases(command.typed(), state, app)) return std::move(*stopped);

    const intelligence::LearningEngine learning{state.db};
    if (const auto teaching = alias_teaching_text(command.text)) {
        if (auto learned = learning.learn_from_input(*teaching)) {
            return immediate(std::move(*learned));
        }
    }
    const ResolvedCommand working{learning.pre_process_aliases(command.text), command.values,
                                  command.originals};

    if (auto reply = handle_voice_preferences(working.text, state, app)) {
        return immediate(std::move(*reply));
    }
    // The console line names the command as received, before alias rewriting.
    redirect_active_task(command, state, app);
    const voice::Emotion emotion = detect_emotion(working.text, state, app);

    const std::vector<std::string> parts =
        split_chained_commands(working.text, vocabulary_of(state), plugin_commands(state));
    std::vector<ResolvedCommand> chain;
    for (const std::string& part : parts) {
        chain.push_back({part, working.values, working.originals});
    }
    // A split that leaves one part (a dangling "and then" dropped) runs that part.
    CommandResult result = chain.size() < 2 ? execute_single_command(chain.front(), state, app)
                                            : run_chain(chain, state, app);

    if (result.reply.empty()) return {std::move(result), false};
    const bool resuming = result.reply == kResumingSpeech;
    if (!resuming) {
        result.reply = style_reply(result.reply, emotion, state);
        if (result.reply.empty()) return {std::move(result), false};
    }
    record_reply(result.reply, state, app);
    if (resuming) return {std::move(result), false};
    if (before_speaking) before_speaking(result.reply);
    const bool started =
        queue_reply([reply = result.reply, app] { speak_reply(reply, app); });
    return {std::move(result), started};
}

ResolvedCommandOutcome execute_resolved_command(std::string_view text,
                                                std::optional<voice::VoiceCharacteristics> voice,
                                                app_state::AppState& state,
                                                const shell::AppHandle& app) {
    return execute_resolved_command(ResolvedCommand::plain(text), voice, state, app);
}

}  // namespace vh::pipeline
