// Web addresses in the preferred browser, everything else through the wrapped launcher.

#include "desktop/preferred_browser.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "desktop/control.hpp"
#include "desktop/sites.hpp"
#include "platform/fake/fake_platform.hpp"
#include "support/diag_capture.hpp"

namespace vh::desktop {
namespace {

using platform::fake::AppsCall;
using platform::fake::LaunchCall;

class PreferredBrowserTest : public ::testing::Test {
protected:
    // The platform wrapped with the preference the test sets in `preferred`.
    platform::Platform wrapped() {
        return with_preferred_browser(fakes.platform(), [this] { return preferred; });
    }
    std::vector<AppsCall> starts() const {
        std::vector<AppsCall> found;
        for (const AppsCall& call : fakes.apps->calls()) {
            if (call.kind == AppsCall::Kind::Start) found.push_back(call);
        }
        return found;
    }

    platform::fake::FakePlatform fakes = platform::fake::make_fake_platform();
    std::optional<std::string> preferred;
    vh::test::DiagCapture capture;
};

TEST_F(PreferredBrowserTest, AnAddressStartsThePreferredBrowserOnIt) {
    struct Case {
        std::string browser;
        std::string program;  // what the browser is started as
    };
    const Case cases[] = {{"firefox", "firefox"}, {"google chrome", "chrome"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.browser);
        fakes = platform::fake::make_fake_platform();
        preferred = c.browser;
        ASSERT_TRUE(wrapped().launcher->open("https://example.org/a?b=c"));
        EXPECT_EQ(starts(), (std::vector<AppsCall>{{AppsCall::Kind::Start, c.program,
                                                     {"https://example.org/a?b=c"}}}));
        EXPECT_TRUE(fakes.launcher->calls().empty());
        EXPECT_EQ(capture.out_lines().back(),
                  "DesktopControl: Opening in " + c.browser + ": https://example.org/a?b=c");
    }
}

TEST_F(PreferredBrowserTest, TheWrappedLauncherOpensWhatThePreferredBrowserCannot) {
    struct Case {
        std::string label;
        std::optional<std::string> browser;
        std::string target;
        bool unresolvable = false;
        bool start_fails = false;
    };
    const Case cases[] = {
        {"no preference", std::nullopt, "https://example.org"},
        {"a file", "firefox", "/home/user/report.pdf"},
        {"another scheme", "firefox", "mailto:someone@example.org"},
        {"a browser that is not installed", "firefox", "https://example.org", true},
        {"a browser that does not start", "firefox", "https://example.org", false, true},
        {"a name that is a web page, not a program", "youtube", "https://example.org"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fakes = platform::fake::make_fake_platform();
        preferred = c.browser;
        if (c.unresolvable) fakes.apps->set_unresolvable({"firefox"});
        if (c.start_fails) fakes.apps->fail_start("exited with status 1");
        ASSERT_TRUE(wrapped().launcher->open(c.target));
        EXPECT_EQ(fakes.launcher->calls(),
                  (std::vector<LaunchCall>{{LaunchCall::Kind::Open, c.target}}));
        EXPECT_EQ(starts().size(), c.start_fails ? 1U : 0U);
    }
    EXPECT_EQ(capture.out_lines().back(),
              "DesktopControl: firefox did not start (exited with status 1); opening with the "
              "default browser");
}

TEST_F(PreferredBrowserTest, RevealingStartingAndOpeningsOfDesktopControlGoThroughIt) {
    preferred = "firefox";
    const platform::Platform platform = wrapped();
    ASSERT_TRUE(platform.launcher->reveal("/tmp/a.txt"));
    ASSERT_TRUE(platform.launcher->start_program("gnome-calculator"));
    EXPECT_EQ(fakes.launcher->calls(),
              (std::vector<LaunchCall>{{LaunchCall::Kind::Reveal, "/tmp/a.txt"},
                                       {LaunchCall::Kind::StartProgram, "gnome-calculator"}}));

    // A site, a search and a web page of the launch table all open in the preferred browser.
    ASSERT_TRUE(control::open_website(platform, "example.org"));
    ASSERT_TRUE(control::search_query(platform, "red shoes"));
    ASSERT_TRUE(control::launch_app(platform, "youtube"));
    const auto started = starts();
    ASSERT_EQ(started.size(), 3U);
    EXPECT_EQ(started[0].args, std::vector<std::string>{"https://example.org"});
    EXPECT_EQ(started[1].args,
              std::vector<std::string>{std::string(sites::kWebSearch) + "red+shoes"});
    EXPECT_EQ(started[2].args, std::vector<std::string>{std::string(sites::kLaunchYouTube)});
    EXPECT_EQ(fakes.launcher->calls().size(), 2U);
}

TEST_F(PreferredBrowserTest, APlatformWithoutALauncherKeepsNone) {
    platform::Platform platform = fakes.platform();
    platform.launcher = nullptr;
    EXPECT_EQ(with_preferred_browser(platform, [] { return std::optional<std::string>("x"); })
                  .launcher,
              nullptr);
}

}  // namespace
}  // namespace vh::desktop
