#pragma once
// Whether the foreground window belongs to a web browser, and which. The page address is not
// read.

#include "environment_awareness/environment_context.hpp"

namespace vh::environment_awareness::browser_context {

// For a browser process (app_context::is_browser_process): is_browser, the process name as
// given and the window title; otherwise not a browser and nothing else.
BrowserInfo capture(const ActiveWindowInfo& window);

}  // namespace vh::environment_awareness::browser_context
