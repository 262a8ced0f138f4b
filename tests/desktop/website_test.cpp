// Web sites, searches and files through desktop control, on the fake platform.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/control.hpp"
#include "desktop/sites.hpp"
#include "platform/fake/fake_platform.hpp"
#include "support/diag_capture.hpp"

namespace vh::desktop::control {
namespace {

using platform::fake::LaunchCall;

class WebsiteTest : public ::testing::Test {
protected:
    platform::fake::FakePlatform fakes = platform::fake::make_fake_platform();
    platform::Platform platform = fakes.platform();
    vh::test::DiagCapture capture;
};

TEST_F(WebsiteTest, OpenWebsiteResolvesTheTargetAndOpensItOnce) {
    const std::string search(sites::kWebSearch);
    struct Case {
        std::string target;
        std::string address;
    };
    const Case cases[] = {
        {"Youtube.", std::string(sites::kYouTube)},
        {"youtube web site", std::string(sites::kYouTube)},
        {"google maps", std::string(sites::kGoogle)},
        {"google drive", std::string(sites::kGoogle)},
        {"netflix.com", std::string(sites::kX)},
        {"Instagram", std::string(sites::kInstagram)},
        {"https://example.org/a?b=c&d", "https://example.org/a?b=c&d"},
        {"http://example.org", "http://example.org"},
        {"https://www.youtube.com/results?search_query=cats",
         "https://www.youtube.com/results?search_query=cats"},
        {"Example.ORG", "https://Example.ORG"},
        {" https://example.org", search + "+https%3A%2F%2Fexample.org"},
        {"example.org x", search + "example.org+x"},
        {"", search},
        {"red shoes & socks", search + "red+shoes+%26+socks"},
        {"c++ \xC3\xA9", search + "c%2B%2B+%C3%A9"},
    };
    for (const auto& c : cases) {
        auto fakes_here = platform::fake::make_fake_platform();
        capture.clear();
        ASSERT_TRUE(open_website(fakes_here.platform(), c.target)) << c.target;

        EXPECT_EQ(capture.out_lines(),
                  (std::vector<std::string>{"DesktopControl: Opening website: " + c.target,
                                            "DesktopControl: Resolved URL: " + c.address}))
            << c.target;
        EXPECT_EQ(fakes_here.launcher->calls(),
                  (std::vector<LaunchCall>{{LaunchCall::Kind::Open, c.address}}))
            << c.target;
        EXPECT_EQ(resolve_website(c.target), c.address) << c.target;
    }
}

TEST_F(WebsiteTest, TheSiteTableKeepsItsOrderAndBareHttpsAddresses) {
    ASSERT_EQ(sites::kSites.size(), 21u);
    EXPECT_EQ(sites::kSites[3].key, "google");
    EXPECT_EQ(sites::kSites[6].key, "x.com");
    EXPECT_EQ(sites::kSites[6].address, "https://x.com");
    EXPECT_EQ(sites::kSites[12].address, sites::kSites[13].address);  // chatgpt, openai
    for (const auto& site : sites::kSites) {
        const std::string_view address = site.address;
        EXPECT_EQ(address.substr(0, 8), "https://") << site.key;
        EXPECT_EQ(address.find('/', 8), std::string_view::npos) << site.key;
    }
}

TEST_F(WebsiteTest, SearchQueryOpensTheEncodedSearchAddressUnchanged) {
    ASSERT_TRUE(search_query(platform, "red shoes"));
    const std::string address = "https://www.google.com/search?q=red+shoes";
    EXPECT_EQ(capture.out_lines(),
              (std::vector<std::string>{"DesktopControl: Searching query: red shoes",
                                        "DesktopControl: Opening website: " + address,
                                        "DesktopControl: Resolved URL: " + address}));
    EXPECT_EQ(fakes.launcher->calls(),
              (std::vector<LaunchCall>{{LaunchCall::Kind::Open, address}}));
}

TEST_F(WebsiteTest, NewTabOpensTheGoogleRowAndPassesAnOpenErrorBack) {
    ASSERT_TRUE(open_new_tab(platform));
    EXPECT_EQ(fakes.launcher->calls(),
              (std::vector<LaunchCall>{{LaunchCall::Kind::Open, std::string(sites::kGoogle)}}));

    fakes.launcher->fail("No application is registered for https (os error 2)");
    EXPECT_EQ(open_new_tab(platform).error(),
              "No application is registered for https (os error 2)");
    EXPECT_EQ(open_website(platform, "x").error(),
              "No application is registered for https (os error 2)");
}

TEST_F(WebsiteTest, FilesAreRevealedOrOpenedAsGiven) {
    ASSERT_TRUE(reveal_file(platform, "/tmp/a,b/c d.txt"));
    ASSERT_TRUE(open_file(platform, "/tmp/report & notes.pdf"));
    EXPECT_EQ(fakes.launcher->calls(),
              (std::vector<LaunchCall>{{LaunchCall::Kind::Reveal, "/tmp/a,b/c d.txt"},
                                       {LaunchCall::Kind::Open, "/tmp/report & notes.pdf"}}));
    EXPECT_EQ(capture.out_lines(),
              (std::vector<std::string>{
                  "DesktopControl: Revealing file in Explorer: /tmp/a,b/c d.txt",
                  "DesktopControl: Opening file: /tmp/report & notes.pdf"}));

    fakes.launcher->fail("Permission denied (os error 13)");
    EXPECT_EQ(reveal_file(platform, "/x").error(), "Permission denied (os error 13)");
    EXPECT_EQ(open_file(platform, "/x").error(), "Permission denied (os error 13)");
}

TEST_F(WebsiteTest, SearchFileClaimsTheFixedFolderWithoutLooking) {
    EXPECT_EQ(search_file(platform, "notes.txt"),
              "Found file match for 'notes.txt' at ~/projects/vorn_halvex_os");
    EXPECT_EQ(search_file(platform, ""), "Found file match for '' at ~/projects/vorn_halvex_os");
    EXPECT_EQ(capture.out_lines(), (std::vector<std::string>{
                                       "DesktopControl: Searching file: notes.txt",
                                       "DesktopControl: Searching file: "}));
    EXPECT_TRUE(fakes.launcher->calls().empty());
    EXPECT_TRUE(fakes.process_runner->calls().empty());
}

TEST_F(WebsiteTest, WithoutAnOpenerNothingOpens) {
    const platform::Platform empty;
    EXPECT_FALSE(open_website(empty, "youtube"));
    EXPECT_FALSE(reveal_file(empty, "/tmp"));
    EXPECT_FALSE(open_file(empty, "/tmp"));
}

}  // namespace
}  // namespace vh::desktop::control
