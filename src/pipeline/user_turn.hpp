#pragma once
// Saving the user's side of a typed turn in the conversation records. A turn that cannot be
// saved is not lost silently: one console line and one developer-log entry say so.

#include <string_view>

#include "shell/app_handle.hpp"

namespace vh::app_state {
struct AppState;
}

namespace vh::pipeline {

// Adds the "User" entry for `text` to the store; a poisoned store lock or a failed write is
// reported (stderr "Pipeline: ..." and a "dev-log" error entry on the "Intent" tab) and the
// command goes on.
void save_user_turn(const shell::AppHandle& app, app_state::AppState& state,
                    std::string_view text);

}  // namespace vh::pipeline
