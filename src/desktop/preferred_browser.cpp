#include "desktop/preferred_browser.hpp"

#include <utility>
#include <vector>

#include "desktop/control.hpp"
#include "diag/diag.hpp"
#include "shell/open_url.hpp"

namespace vh::desktop {

PreferredBrowserLauncher::PreferredBrowserLauncher(std::shared_ptr<platform::Launcher> launcher,
                                                   std::shared_ptr<platform::Apps> apps,
                                                   BrowserPreference preference)
    : launcher_(std::move(launcher)), apps_(std::move(apps)), preference_(std::move(preference)) {}

Result<void> PreferredBrowserLauncher::start_program(std::string_view name) {
    return launcher_->start_program(name);
}

Result<void> PreferredBrowserLauncher::open(std::string_view target) {
    if (shell::check_open_url(target) && open_in_preferred(target)) return ok();
    return launcher_->open(target);
}

Result<void> PreferredBrowserLauncher::reveal(std::string_view path) {
    return launcher_->reveal(path);
}

bool PreferredBrowserLauncher::open_in_preferred(std::string_view address) const {
    const auto browser = preference_ ? preference_() : std::nullopt;
    if (!browser || !apps_) return false;
    // The browser is started the way "open <browser>" starts it ("google chrome" is chrome);
    // a name the launch table sends elsewhere (a web page, a path) is no browser to start.
    const control::LaunchRow row = control::launch_row(*browser);
    if (row.via != control::LaunchVia::Start || !apps_->resolves(row.target)) return false;
    diag::out("DesktopControl: Opening in " + *browser + ": " + std::string(address));
    const auto started = apps_->start_with(row.target, {std::string(address)});
    if (started) return true;
    diag::out("DesktopControl: " + *browser + " did not start (" + started.error() +
              "); opening with the default browser");
    return false;
}

platform::Platform with_preferred_browser(platform::Platform platform,
                                          BrowserPreference preference) {
    if (!platform.launcher) return platform;
    platform.launcher = std::make_shared<PreferredBrowserLauncher>(
        std::move(platform.launcher), platform.apps, std::move(preference));
    return platform;
}

}  // namespace vh::desktop
