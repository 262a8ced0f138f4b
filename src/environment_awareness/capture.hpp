#pragma once
// The assistant's entry for a fresh environment snapshot. Never fails: whatever cannot be read
// takes its "unknown" or absent value. A snapshot only reads: it sends no key, leaves the
// clipboard as it is and waits for nothing.

#include "environment_awareness/environment_context.hpp"
#include "platform/platform.hpp"

namespace vh::environment_awareness {

// The foreground window, its application's kind, the browser, the clipboard and selection, and
// the file named in the title, read through the platform's desktop seams. A null seam reads as
// a desktop with nothing on it (no foreground window, no clipboard text, no selection).
EnvironmentContext capture(const platform::Platform& platform);

// Without a platform to read: the no-foreground-window snapshot. Callers that hold the
// application's platform use the overload above.
EnvironmentContext capture();

}  // namespace vh::environment_awareness
