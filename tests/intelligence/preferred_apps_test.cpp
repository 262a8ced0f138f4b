// The reader of the learned preferred applications: which names stand for a kind of tool, and
// the launch they become.

#include "intelligence/preferred_apps.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "database/store_fixture.hpp"
#include "support/diag_capture.hpp"

namespace vh::intelligence::preferred_apps {
namespace {

using action_bus::ActionRequest;
using action_bus::ActionType;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct PreferenceStore {
    test::TestStore store;
    database::SharedDatabase db = std::make_shared<Guarded<database::Database>>(store.open());

    void prefer(std::string_view category, std::string_view app) {
        ASSERT_TRUE(db->lock()->get().record_learned_pattern("preferred_app", category, app));
    }
};

TEST(NamedCategory, OnlyTheWholeNameOfAKindOfToolCounts) {
    struct Case {
        std::string name;
        std::optional<std::string_view> category;
    };
    const std::vector<Case> cases = {
        {"browser", kBrowser},
        {" Web Browser ", kBrowser},
        {"internet browser", kBrowser},
        {"EDITOR", kEditor},
        {"text editor", kEditor},
        {"chrome", std::nullopt},
        {"browser tabs", std::nullopt},
        {"my browser history", std::nullopt},
        {"terminal", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(named_category(c.name), c.category);
    }
}

TEST(PreferredApp, TheLearnedAppOrNoneWhenTheStoreCannotTell) {
    PreferenceStore s;
    EXPECT_EQ(preferred_app(s.db, kBrowser), std::nullopt);
    s.prefer("browser", "Firefox");
    EXPECT_EQ(preferred_app(s.db, kBrowser), "firefox");
    EXPECT_EQ(preferred_app(s.db, kEditor), std::nullopt);
    EXPECT_EQ(preferred_app(nullptr, kBrowser), std::nullopt);
    s.db->poison_for_test();
    EXPECT_EQ(preferred_app(s.db, kBrowser), std::nullopt);
    s.db->clear_poison_for_test();
}

TEST(LaunchPreferredApp, ALaunchOfAKindOfToolStartsItsLearnedApp) {
    const auto request = [](std::string action_id, std::map<std::string, std::string> args) {
        return ActionRequest{ActionType::DesktopControl, "app", std::move(action_id),
                             std::move(args), {}, {}};
    };
    struct Case {
        ActionRequest given;
        std::map<std::string, std::string> args;  // after the call
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {request("launch_app", {{"app_name", "browser"}}), {{"app_name", "firefox"}},
         {"PreferredApps: 'browser' is firefox"}},
        {request("launch_app", {{"app_name", "Web Browser"}, {"x", "y"}}),
         {{"app_name", "firefox"}, {"x", "y"}},
         {"PreferredApps: 'Web Browser' is firefox"}},
        // No editor is learned, and a named application is launched as named.
        {request("launch_app", {{"app_name", "editor"}}), {{"app_name", "editor"}}, {}},
        {request("launch_app", {{"app_name", "chrome"}}), {{"app_name", "chrome"}}, {}},
        {request("launch_app", {}), {}, {}},
        {request("close_app", {{"app_name", "browser"}}), {{"app_name", "browser"}}, {}},
    };
    PreferenceStore s;
    s.prefer("browser", "firefox");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given.action_id + " " + ::testing::PrintToString(c.given.args));
        test::DiagCapture capture;
        ActionRequest changed = c.given;
        launch_preferred_app(changed, s.db);
        EXPECT_EQ(changed.args, c.args);
        EXPECT_EQ(changed.action_id, c.given.action_id);
        EXPECT_EQ(capture.out_lines(), c.lines);
    }
}

}  // namespace
}  // namespace vh::intelligence::preferred_apps
