// The browser repair of the recovery engine, over the fake platform.

#include "intelligence/recovery_engine.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/fake_platform.hpp"
#include "support/diag_capture.hpp"

namespace vh::intelligence::recovery_engine {
namespace {

using platform::fake::AppsCall;

TEST(RecoveryEngine, EndsOnlyTheNamedBrowserAndStartsItAgainByItsProgram) {
    struct Case {
        std::string name;
        std::vector<std::string> kills;
        std::vector<std::string> starts;  // apps.start
    };
    const Case cases[] = {
        {"chrome", {"chrome.exe"}, {"chrome"}},
        {"Google Chrome", {"chrome.exe"}, {"chrome"}},
        {"chromium", {"chrome.exe"}, {"chrome"}},
        {"Microsoft Edge", {"msedge.exe"}, {"msedge"}},
        {"msedge.exe", {"msedge.exe"}, {"msedge"}},
        {"Firefox", {"firefox.exe"}, {"firefox"}},
        {"brave", {"brave.exe"}, {"brave"}},
    };
    for (const auto& c : cases) {
        auto fakes = platform::fake::make_fake_platform();
        vh::test::DiagCapture capture;

        const auto recovered = RecoveryEngine::recover_browser_hang(fakes.platform(), c.name);

        ASSERT_TRUE(recovered) << c.name << ": " << recovered.error();
        EXPECT_EQ(*recovered, "Successfully terminated hanging " + c.name +
                                  " and restarted a clean browser instance.");
        EXPECT_EQ(capture.out_lines(),
                  std::vector<std::string>{
                      "RecoveryEngine: Attempting to recover hanging browser '" + c.name + "'"});
        EXPECT_EQ(fakes.apps->calls_of(AppsCall::Kind::Kill), c.kills) << c.name;
        EXPECT_EQ(fakes.apps->calls_of(AppsCall::Kind::Start), c.starts) << c.name;
        EXPECT_TRUE(fakes.launcher->calls().empty()) << c.name;
    }
}

TEST(RecoveryEngine, ANameThatOnlyHoldsABrowsersNameEndsAndStartsNothing) {
    for (const std::string name :
         {"the knowledge base", "brave new world", "edge chrome", "chromebook", "opera"}) {
        auto fakes = platform::fake::make_fake_platform();
        vh::test::DiagCapture capture;
        EXPECT_EQ(RecoveryEngine::recover_browser_hang(fakes.platform(), name).error(),
                  "Failed to spawn browser: '" + name + "' is not a known browser");
        EXPECT_TRUE(fakes.apps->calls().empty()) << name;
        EXPECT_TRUE(fakes.launcher->calls().empty()) << name;
    }
}

TEST(RecoveryEngine, TheKillsOutcomeIsIgnoredAndAFailedStartIsReported) {
    auto fakes = platform::fake::make_fake_platform();
    fakes.apps->set_kill_result(err("Operation not permitted (os error 1)"));
    vh::test::DiagCapture capture;
    EXPECT_TRUE(RecoveryEngine::recover_browser_hang(fakes.platform(), "chrome"));

    fakes.apps->fail_start("No such file or directory (os error 2)");
    EXPECT_EQ(RecoveryEngine::recover_browser_hang(fakes.platform(), "chrome").error(),
              "Failed to spawn browser: No such file or directory (os error 2)");
}

TEST(RecoveryEngine, BrowserImagesByTheWholeNameOfTheBrowser) {
    struct Case {
        const char* name;
        const char* image;  // nullptr: none
    };
    const Case cases[] = {{"CHROME", "chrome.exe"},       {"Edge", "msedge.exe"},
                          {"firefox esr", "firefox.exe"},  {"Brave Browser", "brave.exe"},
                          {"chrome.exe", "chrome.exe"},    {"google-chrome", "chrome.exe"},
                          {"safari", nullptr},             {"", nullptr},
                          {"browser", nullptr},            {"knowledge", nullptr},
                          {"brave new world", nullptr},    {"firefox tab", nullptr}};
    for (const auto& c : cases) {
        const auto browser = browser_image(c.name);
        if (c.image == nullptr) {
            EXPECT_FALSE(browser.has_value()) << c.name;
        } else {
            ASSERT_TRUE(browser.has_value()) << c.name;
            EXPECT_EQ(browser->image, c.image) << c.name;
        }
    }
}

}  // namespace
}  // namespace vh::intelligence::recovery_engine
