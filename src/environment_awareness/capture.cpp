#include "environment_awareness/capture.hpp"

#include <utility>

#include "environment_awareness/active_window.hpp"
#include "environment_awareness/app_context.hpp"
#include "environment_awareness/browser_context.hpp"
#include "environment_awareness/clipboard_context.hpp"
#include "environment_awareness/file_context.hpp"
#include "environment_awareness/snapshot_provider.hpp"

namespace vh::environment_awareness {

EnvironmentContext capture(const platform::Platform& platform) {
    EnvironmentContext context;
    context.active_window = active_window::capture(platform);
    context.app = app_context::capture(context.active_window.process_name);
    context.browser = browser_context::capture(context.active_window);
    context.clipboard = clipboard_context::capture(platform);
    context.file = file_context::capture(context.active_window);
    return context;
}

EnvironmentContext capture() { return PlaceholderSnapshotProvider().capture(); }

}  // namespace vh::environment_awareness
