#include "ipc/assistant_events.hpp"

#include <cmath>

#include "core/json.hpp"
#include "ipc/events.hpp"

namespace vh::ipc {
namespace {

void emit_dialogue(const shell::AppHandle& app, std::string_view sender,
                   std::string_view message) {
    OrderedJson payload = OrderedJson::object();
    payload["sender"] = sender;
    payload["message"] = message;
    app.emit(events::kDialogueEvent, payload);
}

}  // namespace

void emit_assistant_dialogue(const shell::AppHandle& app, std::string_view message) {
    emit_dialogue(app, kAssistantName, message);
}

void emit_user_dialogue(const shell::AppHandle& app, std::string_view text) {
    emit_dialogue(app, kUserName, text);
}

void emit_voice_state(const shell::AppHandle& app, voice::VoiceState state,
                      std::string_view transcript, std::string_view message) {
    OrderedJson payload = OrderedJson::object();
    payload["state"] = voice::voice_state_event_text(state);
    payload["transcript"] = transcript;
    payload["message"] = message;
    app.emit(events::kVoiceStateChange, payload);
}

void emit_dev_perf(const shell::AppHandle& app, const DevPerf& perf) {
    OrderedJson payload = OrderedJson::object();
    payload["state"] = voice::voice_state_event_text(voice::VoiceState::Idle);
    payload["whisper_latency"] = perf.whisper_latency_ms;
    if (std::isfinite(perf.intent_score)) {
        payload["intent_score"] = perf.intent_score;
    } else {
        payload["intent_score"] = nullptr;
    }
    payload["action_latency"] = perf.action_latency_ms;
    payload["memories_count"] = perf.memories_count;
    app.emit(events::kDevPerf, payload);
}

}  // namespace vh::ipc
