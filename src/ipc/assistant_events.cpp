#include "ipc/assistant_events.hpp"

#include "core/json.hpp"
#include "ipc/events.hpp"

namespace vh::ipc {

void emit_assistant_dialogue(const shell::AppHandle& app, std::string_view message) {
    OrderedJson payload = OrderedJson::object();
    payload["sender"] = kAssistantName;
    payload["message"] = message;
    app.emit(events::kDialogueEvent, payload);
}

void emit_voice_state(const shell::AppHandle& app, std::string_view state,
                      std::string_view transcript, std::string_view message) {
    OrderedJson payload = OrderedJson::object();
    payload["state"] = state;
    payload["transcript"] = transcript;
    payload["message"] = message;
    app.emit(events::kVoiceStateChange, payload);
}

}  // namespace vh::ipc
