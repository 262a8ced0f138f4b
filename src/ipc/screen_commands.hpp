#pragma once
// Commands about what is on the user's screen.

#include "ipc/command_call.hpp"

namespace vh::ipc {

// toggle_ocr(enabled): prints "Toggling screen OCR context monitor = true|false". The screen
// tracker keeps running whatever the value, so nothing else changes. Answers nothing.
Result<OrderedJson> toggle_ocr(const CommandCall& call);

// capture_environment_context(): a fresh environment snapshot as its JSON record.
Result<OrderedJson> capture_environment_context(const CommandCall& call);

}  // namespace vh::ipc
