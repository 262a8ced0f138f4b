#pragma once
// The reader of the learned preferred applications: a launch that names a kind of tool ("open
// the browser") starts the application the user is known to use for it, and the web pages the
// assistant opens go to the preferred browser. The preferences themselves are written by the
// learning engine (launches) and the correction handling (corrections); see
// LearningEngine::record_command_usage for which of the two wins.

#include <optional>
#include <string>
#include <string_view>

#include "action_bus/action_types.hpp"
#include "database/db.hpp"

namespace vh::intelligence::preferred_apps {

inline constexpr std::string_view kBrowser = "browser";
inline constexpr std::string_view kEditor = "editor";

// The category a launch names instead of an application, on the lower-cased, trimmed name:
// "browser" for "browser", "web browser" or "internet browser"; "editor" for "editor" or "text
// editor"; none for any other name ("chrome", "browser tabs").
std::optional<std::string_view> named_category(std::string_view app_name);

// The category's learned application (Database::get_preferred_app, taken under the store's
// lock); none without a row, after a failed query, with the lock poisoned or without a store.
std::optional<std::string> preferred_app(const database::SharedDatabase& db,
                                         std::string_view category);

// A "launch_app" request whose "app_name" names a category with a learned application gets that
// application as its "app_name", with the console line "PreferredApps: '<name>' is <learned>";
// every other request is left as it is.
void launch_preferred_app(action_bus::ActionRequest& request, const database::SharedDatabase& db);

}  // namespace vh::intelligence::preferred_apps
