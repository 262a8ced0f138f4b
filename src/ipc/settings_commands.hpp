#pragma once
// The settings form's commands.

#include "ipc/command_call.hpp"

namespace vh::ipc {

// load_settings [state]: the four settings (see settings::load_settings).
Result<OrderedJson> load_settings(const CommandCall& call);
// save_settings {settings: any} [state]: writes them (see settings::save_settings).
Result<OrderedJson> save_settings(const CommandCall& call);
// toggle_startup {enabled: bool}: the start-at-login entry, under the process's environment.
Result<OrderedJson> toggle_startup(const CommandCall& call);

}  // namespace vh::ipc
