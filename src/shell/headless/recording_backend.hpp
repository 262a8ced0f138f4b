#pragma once
// A headless backend for tests that need an AppHandle but no driver: it reads no input,
// writes no output, has the default monitor, and records every emit (read them with
// recorded_emits()). Emit, state and platform work without running the loop; a run ends at
// once through the normal exit events, since its input is empty.
//
//   auto app = Builder(platform, headless::recording_backend()).build(*build_context());

#include "shell/backend.hpp"

namespace vh::shell::headless {

BackendFactory recording_backend();

}  // namespace vh::shell::headless
