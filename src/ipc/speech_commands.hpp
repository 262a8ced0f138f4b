#pragma once
// The page's stop button for speech.

#include "ipc/command_call.hpp"

namespace vh::ipc {

// stop_speech(): prints "Manual stop speech invoked." and stops speaking. Answers nothing.
Result<OrderedJson> stop_speech(const CommandCall& call);

}  // namespace vh::ipc
