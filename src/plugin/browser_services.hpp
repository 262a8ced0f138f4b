#pragma once
// The desktop services the browser plug-in works through: opening a web address and closing
// duplicate browser tabs. The plug-in takes them as functions so tests can record what it asks
// for; platform_browser_services is the one place that binds them to the program's own.

#include <functional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "platform/platform.hpp"

namespace vh::plugin {

// Opens the target (an address or a site name) in the default browser without waiting; the
// error is the reason it could not be started.
using WebsiteOpener = std::function<Result<void>(std::string_view target)>;

// Closes the browser tabs whose title was already seen and answers one sentence about it.
using TabCleaner = std::function<Result<std::string>()>;

// Services bound to no desktop: both refuse with a reason. A manager built without the
// application's platform (tests, command lists) gets these.
WebsiteOpener default_website_opener();
TabCleaner default_tab_cleaner();

struct BrowserServices {
    WebsiteOpener open_website = default_website_opener();
    TabCleaner close_duplicate_tabs = default_tab_cleaner();
};

// The program's browser services over the application's platform: websites open through
// desktop::control::open_website, and duplicate tabs close through the given cleaner (the
// application's browser context engine).
BrowserServices platform_browser_services(const platform::Platform& platform,
                                          TabCleaner close_duplicate_tabs);

}  // namespace vh::plugin
