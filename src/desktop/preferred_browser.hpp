#pragma once
// Web pages in the user's own browser. PreferredBrowserLauncher wraps the platform's launcher:
// an http or https address goes to the browser the user is known to prefer, started with the
// address as its one argument; everything else (files, folders, revealing, starting a program)
// goes to the wrapped launcher unchanged. With no preferred browser, or one that is not
// installed or does not start, the wrapped launcher opens the address as before, in the
// desktop's default browser.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "platform/platform.hpp"

namespace vh::desktop {

// The preferred browser as the user named it ("firefox", "google chrome"), asked at each
// opening, or none.
using BrowserPreference = std::function<std::optional<std::string>()>;

class PreferredBrowserLauncher final : public platform::Launcher {
public:
    PreferredBrowserLauncher(std::shared_ptr<platform::Launcher> launcher,
                             std::shared_ptr<platform::Apps> apps, BrowserPreference preference);

    Result<void> start_program(std::string_view name) override;
    // An address in the preferred browser prints "DesktopControl: Opening in <browser>:
    // <address>"; a preferred browser that fails to start prints "DesktopControl: <browser> did
    // not start (<error>); opening with the default browser" before the wrapped launcher opens
    // the address.
    Result<void> open(std::string_view target) override;
    Result<void> reveal(std::string_view path) override;

private:
    // Whether the preferred browser took the address.
    bool open_in_preferred(std::string_view address) const;

    std::shared_ptr<platform::Launcher> launcher_;
    std::shared_ptr<platform::Apps> apps_;
    BrowserPreference preference_;
};

// The platform whose launcher is wrapped so; one without a launcher is returned as it is.
platform::Platform with_preferred_browser(platform::Platform platform,
                                          BrowserPreference preference);

}  // namespace vh::desktop
