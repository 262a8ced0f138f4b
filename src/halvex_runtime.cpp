#include "halvex_runtime.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "app_state.hpp"
#include "dev_log.hpp"
#include "diag/diag.hpp"
#include "intelligence/memory_engine.hpp"
#include "ipc/assistant_events.hpp"
#include "pipeline/resolved_command_pipeline.hpp"
#include "pipeline/user_command.hpp"
#include "rt/spawn.hpp"
#include "text/numbers.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"
#include "voice/tts.hpp"
#include "voice/voice_manager.hpp"
#include "voice/wav_file.hpp"

namespace vh::halvex_runtime {
namespace {

using voice::VoiceState;

constexpr std::size_t kSpokenErrorBytes = 200;

// Ends a run with the voice state `next`, written only while the run still owns the state
// (Processing): a wake-up or an emergency stop that moved it meanwhile is left as it is, and
// then no event is sent either. A poisoned lock skips the write but still sends the event.
void end_run(const shell::AppHandle& app, app_state::AppState* state, VoiceState next,
             std::string_view message) {
    if (state != nullptr && state->voice_state &&
        voice::write_voice_state_if(*state->voice_state, VoiceState::Processing, next) ==
            voice::StateWrite::Moved) {
        return;
    }
    ipc::emit_voice_state(app, next, "", message);
}

void log_metric(app_state::AppState& state, std::string_view name, double value_ms) {
    if (auto db = state.db->lock()) (void)(*db)->log_performance_metric(name, value_ms);
}

std::size_t memories_count(app_state::AppState& state) {
    auto db = state.db->lock();
    if (!db) return 0;
    const auto count = (*db)->get_memories_count();
    return count && *count > 0 ? static_cast<std::size_t>(*count) : 0;
}

std::uint64_t whole_millis(std::chrono::nanoseconds elapsed) {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

std::chrono::steady_clock::time_point steady_now(const shell::AppHandle& app) {
    const auto& clock = app.platform().clock;
    return clock ? clock->steady_now() : std::chrono::steady_clock::now();
}

Result<void> empty_transcript(const shell::AppHandle& app, app_state::AppState& state) {
    diag::out("HalvexRuntime: Empty transcript. Resetting and resuming suspended speech if any.");
    dev_log::log_dev_event(app, "Voice", "warn",
                           "Whisper STT returned an empty transcript. Resuming suspended speech.");
    if (auto resumed = voice::tts::resume(); !resumed) {
        diag::err("HalvexRuntime: Failed to resume speech on empty transcript: " +
                  resumed.error());
    }
    end_run(app, &state, VoiceState::Idle, "");
    return ok();
}

std::optional<voice::VoiceCharacteristics> measure_voice(
    const shell::AppHandle& app, const std::optional<voice::WavSamples>& recording,
    const std::string& transcript) {
    if (!recording) return std::nullopt;
    const voice::VoiceCharacteristics voice =
        voice::extract_voice_characteristics(*recording, transcript);
    diag::out("HalvexRuntime: Extracted voice characteristics: Pitch=" +
              text::format_fixed(voice.pitch, 1) + "Hz, Energy=" +
              text::format_fixed(voice.energy, 3) + ", Rate=" +
              text::format_fixed(voice.speaking_rate, 2) + " words/sec");
    dev_log::log_dev_event(app, "Voice", "info",
                           "Voice metrics - Pitch: " + text::format_fixed(voice.pitch, 1) +
                               "Hz, Energy: " + text::format_fixed(voice.energy, 3) +
                               ", Rate: " + text::format_fixed(voice.speaking_rate, 1) +
                               " words/s");
    return voice;
}

// Steps 8 to 21 of a run: the user's turn recorded, the command run and its reply announced.
void run_command(const shell::AppHandle& app, app_state::AppState& state,
                 const std::string& transcript, std::optional<voice::VoiceCharacteristics> voice,
                 std::uint64_t recognition_ms) {
    ipc::emit_voice_state(app, VoiceState::Processing, transcript, "Executing command...");
    ipc::emit_user_dialogue(app, transcript);
    if (auto context = state.conversation->lock()) {
        (*context)->add_history(std::string(ipc::kUserName), transcript);
    }
    if (auto db = state.db->lock()) {
        (void)(*db)->add_conversation_entry(ipc::kUserName, transcript);
    }
    (void)pipeline::refresh_desktop_snapshot(state, "HalvexRuntime: Captured environment: ");

    const std::int64_t memories_before = pipeline::last_memory_id(state);
    // A reply spoken by the reply worker is announced before it is handed over: the worker
    // ends Speaking with Idle once the reply has been spoken, and a short reply can be spoken
    // before this thread gets here, which would leave Speaking for good.
    bool announced = false;
    const pipeline::ResolvedCommandOutcome outcome = pipeline::run_user_command(
        transcript, std::move(voice), state, app,
        [&](const conversation_context::ResolvedCommand& resolved) {
            const std::string rendered = resolved.rendered();
            if (rendered == transcript) return;
            dev_log::log_dev_event(app, "Intent", "info",
                                   "Context reference resolved: '" + transcript + "' -> '" +
                                       rendered + "'");
        },
        [&](const std::string& reply) {
            end_run(app, &state, VoiceState::Speaking, reply);
            announced = true;
        });
    const pipeline::CommandResult& result = outcome.result;
    log_metric(state, "action_execution", static_cast<double>(result.latency_ms));
    // The memory engine waits on the model: it gets a thread of the blocking pool and nobody
    // waits for it.
    rt::spawn_waiting([app, user = transcript, reply = result.reply,
                       stored = pipeline::memories_stored_since(memories_before, state)] {
        intelligence::memory_engine::consolidate_turn(app, user, reply, stored);
    });
    ipc::emit_dev_perf(app, {recognition_ms, result.confidence, result.latency_ms,
                             memories_count(state)});
    if (announced) return;
    if (result.reply.empty() || result.reply == pipeline::kResumingSpeech) {
        end_run(app, &state, VoiceState::Idle, "");
    } else {
        end_run(app, &state, VoiceState::Speaking, result.reply);
    }
}

std::string first_line(std::string_view text) {
    std::string_view line = text.substr(0, text.find('\n'));
    if (line.ends_with('\r')) line.remove_suffix(1);
    return std::string(line);
}

}  // namespace

Result<void> HalvexRuntime::run_pipeline(const shell::AppHandle& app,
                                         const std::string& wav_path) {
    const auto state = app.state<app_state::AppState>();
    if (!state || !state->whisper) return err("The application state is not registered");
    ipc::emit_voice_state(app, VoiceState::Processing, "", "Transcribing...");
    diag::out("HalvexRuntime: Invoking Whisper STT...");
    dev_log::log_dev_event(app, "Voice", "info", "Transcribing WAV file via Whisper STT...");
    // Read once, now: a newer recording written over the file later must not lend this run its
    // voice.
    const std::optional<voice::WavSamples> recording = voice::read_wav_pcm16(wav_path);

    const auto started = steady_now(app);
    Result<std::string> transcribed = state->whisper->transcribe(wav_path);
    const std::uint64_t recognition_ms = whole_millis(steady_now(app) - started);
    if (!transcribed) return err(transcribed.error());
    const std::string transcript = std::move(*transcribed);
    if (is_non_speech(transcript)) return empty_transcript(app, *state);

    dev_log::log_dev_event(app, "Voice", "info",
                           "Whisper STT finished in " + std::to_string(recognition_ms) +
                               " ms. Transcript: '" + transcript + "'");
    diag::out("HalvexRuntime: Transcribed text = '" + transcript + "'");
    auto voice = measure_voice(app, recording, transcript);
    log_metric(*state, "speech_recognition", static_cast<double>(recognition_ms));
    run_command(app, *state, transcript, std::move(voice), recognition_ms);
    return ok();
}

Result<void> HalvexRuntime::handle_trigger(const shell::AppHandle& app,
                                           const std::string& wav_path) {
    Result<void> ran = run_pipeline(app, wav_path);
    if (ran) return ran;
    const std::string& error = ran.error();
    diag::err("HalvexRuntime: Pipeline error: " + error);
    dev_log::log_dev_event(app, "Voice", "error", "Pipeline failed: " + error);
    const auto state = app.state<app_state::AppState>();
    // Without a state nothing holds the voice state; the page still hears the error.
    end_run(app, state.get(), VoiceState::Idle, "Error: " + error);
    ipc::emit_assistant_dialogue(app, "Error: " + error);
    (void)voice::tts::speak(spoken_error_text(error));
    return ran;
}

Result<void> process_voice_command(const std::string& wav_path, const shell::AppHandle& app) {
    return HalvexRuntime::handle_trigger(app, wav_path);
}

bool is_non_speech(std::string_view transcript) {
    std::string rest = text::trim(transcript);
    while (!rest.empty()) {
        const char close = rest.front() == '[' ? ']' : rest.front() == '(' ? ')' : '\0';
        if (close == '\0') return false;
        const std::size_t end = rest.find(close);
        if (end == std::string::npos) return false;
        rest = text::trim(std::string_view(rest).substr(end + 1));
    }
    return true;
}

std::string spoken_error_text(std::string_view error) {
    return "Error: " + text::truncate_utf8(first_line(error), kSpokenErrorBytes);
}

}  // namespace vh::halvex_runtime
