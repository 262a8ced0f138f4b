// BrowserPlugin: searches the video site and closes duplicate browser tabs through the
// injected desktop services, and tells which browsers it knows.

#include <utility>

#include "plugin/built_ins.hpp"
#include "plugin/table_plugin.hpp"
#include "plugin/video_site.hpp"

namespace vh::plugin {
namespace {

class BrowserPlugin final : public TablePlugin {
public:
    explicit BrowserPlugin(BrowserServices services)
        : TablePlugin(
              "BrowserPlugin",
              {{"close_duplicate_tabs",
                "close duplicate tabs",
                {"remove duplicate tabs", "clean duplicate tabs"}},
               {"search_youtube", "search youtube", {"youtube search", "search youtube for"}}}),
          services_(std::move(services)) {}

    ActionResponse execute(const ActionRequest& request) const override {
        if (request.action_id == "search_youtube") return search(request);
        if (request.action_id == "close_duplicate_tabs") return close_duplicates();
        return unsupported(request);
    }

    std::optional<Json> provide_data(std::string_view query) const override {
        if (query != "browser_info") return std::nullopt;
        return Json{{"supported_browsers", {"chrome", "edge", "brave", "firefox"}}};
    }

private:
    // The first present one of query, target, suffix is the term, even when a later one is set.
    ActionResponse search(const ActionRequest& request) const {
        const auto term = first_present_arg(request, {"query", "target", "suffix"});
        if (!term || term->empty()) return ActionResponse::failed("Missing search query");
        if (auto opened = services_.open_website(video_search_url(*term)); !opened) {
            return ActionResponse::failed("Failed to search YouTube: " + opened.error());
        }
        return ActionResponse::succeeded("Searching YouTube for '" + *term + "'");
    }

    ActionResponse close_duplicates() const {
        auto report = services_.close_duplicate_tabs();
        if (!report) return ActionResponse::failed(report.error());
        return ActionResponse::succeeded(std::move(*report));
    }

    BrowserServices services_;
};

}  // namespace

SharedPlugin make_browser_plugin(BrowserServices services) {
    return std::make_shared<BrowserPlugin>(std::move(services));
}

}  // namespace vh::plugin
