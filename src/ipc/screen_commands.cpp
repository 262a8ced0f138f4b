#include "ipc/screen_commands.hpp"

#include <string>

#include "diag/diag.hpp"
#include "environment_awareness/capture.hpp"

namespace vh::ipc {

Result<OrderedJson> toggle_ocr(const CommandCall& call) {
    const bool enabled = call.boolean("enabled");
    diag::out(std::string("Toggling screen OCR context monitor = ") +
              (enabled ? "true" : "false"));
    return nothing();
}

// A fresh snapshot of the desktop as the application's platform sees it.
Result<OrderedJson> capture_environment_context(const CommandCall& call) {
    return environment_awareness::to_json(environment_awareness::capture(call.app().platform()));
}

}  // namespace vh::ipc
