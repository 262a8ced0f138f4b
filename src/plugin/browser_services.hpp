#pragma once
// The desktop services the browser plug-in works through: opening a web address and closing
// duplicate browser tabs. The plug-in takes them as functions so tests can record what it asks
// for; the defaults here are the program's own services.

#include <functional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace vh::plugin {

// Opens the target (an address or a site name) in the default browser without waiting; the
// error is the reason it could not be started.
using WebsiteOpener = std::function<Result<void>(std::string_view target)>;

// Closes the browser tabs whose title was already seen and answers one sentence about it.
using TabCleaner = std::function<Result<std::string>()>;

// The program's opener and tab cleaner. Neither desktop service exists on this system yet, so
// both refuse with a "not available yet" text; this is the one place that binds them.
WebsiteOpener default_website_opener();
TabCleaner default_tab_cleaner();

}  // namespace vh::plugin
