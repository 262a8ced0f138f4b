// The desktop side of restoring a work session, over the fake applications and opener.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "action_bus/autonomy_services.hpp"
#include "desktop/control.hpp"
#include "platform/fake/fake_platform.hpp"

namespace vh::action_bus {
namespace {

using platform::fake::AppsCall;
using platform::fake::LaunchCall;

TEST(SessionOpeners, TheEditorGetsThePathAsOneArgument) {
    auto fakes = platform::fake::make_fake_platform();
    const auto openers = make_session_openers(fakes.platform());
    EXPECT_TRUE(openers.start_editor("/w"));
    EXPECT_TRUE(openers.start_editor("-rf"));
    EXPECT_TRUE(openers.start_editor("/w/a b; rm -rf ~"));
    EXPECT_EQ(fakes.apps->calls(),
              (std::vector<AppsCall>{{AppsCall::Kind::Start, "code", {"/w"}},
                                     {AppsCall::Kind::Start, "code", {"./-rf"}},
                                     {AppsCall::Kind::Start, "code", {"/w/a b; rm -rf ~"}}}));
    EXPECT_TRUE(fakes.launcher->calls().empty());

    fakes.apps->fail_start("No such file or directory (os error 2)");
    const auto missing = openers.start_editor("/w");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
}

TEST(SessionOpeners, PathsAndSitesGoToTheOpener) {
    auto fakes = platform::fake::make_fake_platform();
    const auto openers = make_session_openers(fakes.platform());
    EXPECT_TRUE(openers.open_path("/w"));
    EXPECT_TRUE(openers.open_site("example.org"));
    EXPECT_EQ(fakes.launcher->calls(),
              (std::vector<LaunchCall>{
                  {LaunchCall::Kind::Open, "/w"},
                  {LaunchCall::Kind::Open, desktop::control::resolve_website("example.org")}}));
    EXPECT_EQ(desktop::control::resolve_website("example.org"), "https://example.org");
    EXPECT_TRUE(fakes.apps->calls().empty());
}

TEST(SessionOpeners, WithoutTheSeamsEachFails) {
    const auto openers = make_session_openers(platform::Platform{});
    EXPECT_FALSE(openers.start_editor("/w"));
    EXPECT_FALSE(openers.open_path("/w"));
    EXPECT_FALSE(openers.open_site("example.org"));
}

}  // namespace
}  // namespace vh::action_bus
