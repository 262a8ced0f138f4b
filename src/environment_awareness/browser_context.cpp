#include "environment_awareness/browser_context.hpp"

#include "environment_awareness/app_context.hpp"

namespace vh::environment_awareness::browser_context {

BrowserInfo capture(const ActiveWindowInfo& window) {
    if (!app_context::is_browser_process(window.process_name)) return BrowserInfo{};
    return BrowserInfo{true, window.process_name, std::nullopt, window.title};
}

}  // namespace vh::environment_awareness::browser_context
