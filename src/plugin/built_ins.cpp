#include "plugin/built_ins.hpp"

#include <utility>

namespace vh::plugin {

std::vector<SharedPlugin> built_in_plugins(BuiltInOptions options) {
    return {make_browser_plugin(std::move(options.browser)), make_media_plugin(),
            make_file_plugin(options.workspace),
            make_developer_plugin(std::move(options.developer)),
            make_automation_plugin(std::move(options.workspace))};
}

}  // namespace vh::plugin
