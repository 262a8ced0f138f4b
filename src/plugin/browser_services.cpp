#include "plugin/browser_services.hpp"

namespace vh::plugin {

WebsiteOpener default_website_opener() {
    return [](std::string_view) -> Result<void> {
        return err("opening websites is not available yet");
    };
}

TabCleaner default_tab_cleaner() {
    return []() -> Result<std::string> {
        return err("closing duplicate browser tabs is not available yet");
    };
}

}  // namespace vh::plugin
