#include "plugin/browser_services.hpp"

#include <utility>

#include "desktop/control.hpp"

namespace vh::plugin {

WebsiteOpener default_website_opener() {
    return [](std::string_view) -> Result<void> {
        return err("no desktop is bound to open websites on");
    };
}

TabCleaner default_tab_cleaner() {
    return []() -> Result<std::string> {
        return err("closing duplicate browser tabs is not available yet");
    };
}

BrowserServices platform_browser_services(const platform::Platform& platform,
                                          TabCleaner close_duplicate_tabs) {
    BrowserServices services;
    services.close_duplicate_tabs = std::move(close_duplicate_tabs);
    services.open_website = [platform](std::string_view target) {
        return desktop::control::open_website(platform, target);
    };
    return services;
}

}  // namespace vh::plugin
