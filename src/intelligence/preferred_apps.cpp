#include "intelligence/preferred_apps.hpp"

#include <array>

#include "diag/diag.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace vh::intelligence::preferred_apps {
namespace {

struct CategoryName {
    std::string_view name;
    std::string_view category;
};

constexpr std::array<CategoryName, 5> kCategoryNames = {{
    {"browser", kBrowser},
    {"web browser", kBrowser},
    {"internet browser", kBrowser},
    {"editor", kEditor},
    {"text editor", kEditor},
}};

}  // namespace

std::optional<std::string_view> named_category(std::string_view app_name) {
    const std::string name = text::trim(text::to_lower(text::utf8_lossy(app_name)));
    for (const auto& entry : kCategoryNames) {
        if (entry.name == name) return entry.category;
    }
    return std::nullopt;
}

std::optional<std::string> preferred_app(const database::SharedDatabase& db,
                                         std::string_view category) {
    if (!db) return std::nullopt;
    auto store = db->lock();
    if (!store) return std::nullopt;
    return store->get().get_preferred_app(category);
}

void launch_preferred_app(action_bus::ActionRequest& request, const database::SharedDatabase& db) {
    if (request.action_id != "launch_app") return;
    const auto app = request.args.find("app_name");
    if (app == request.args.end()) return;
    const auto category = named_category(app->second);
    if (!category) return;
    auto learned = preferred_app(db, *category);
    if (!learned) return;
    diag::out("PreferredApps: '" + app->second + "' is " + *learned);
    app->second = std::move(*learned);
}

}  // namespace vh::intelligence::preferred_apps
