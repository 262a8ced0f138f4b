#include "environment_awareness/tab_cleaner.hpp"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "environment_awareness/browser_context_engine.hpp"
#include "environment_awareness/browser_text.hpp"
#include "platform/fake/fake_platform.hpp"
#include "platform/linux/process_runner.hpp"
#include "support/fake_program.hpp"
#include "support/temp_dir.hpp"

namespace vh::environment_awareness::browser_context_engine {
namespace {

using platform::fake::AppsCall;

class TabCleanerTest : public ::testing::Test {
protected:
    std::string clean() {
        platform::Platform platform = fakes.platform();
        platform.process_runner = std::make_shared<platform::LinuxProcessRunner>();
        const BrowserContextEngine engine(BrowserContextServices{platform, nullptr, nullptr});
        return engine.close_duplicate_tabs();
    }

    test::TempDir dir{"vh-tab-cleaner-"};
    platform::fake::FakePlatform fakes = platform::fake::make_fake_platform();
};

TEST_F(TabCleanerTest, ThePowerShellCleanersOutputBecomesTheSentence) {
    fakes.env->set("VH_POWERSHELL", "1");
    struct Case {
        std::string out;
        int exit_code;
        std::string sentence;
    };
    const std::string unable = "No duplicate tabs were found or unable to clean tabs.";
    const Case cases[] = {
        {R"({"closedCount":2,"closedTitles":["A","B"]})", 0,
         "Successfully closed 2 duplicate tab(s): A, B"},
        {"  {\"closedTitles\":[\"X\"],\"closedCount\":1,\"more\":true}\n", 0,
         "Successfully closed 1 duplicate tab(s): X"},
        {R"({"closedCount":0,"closedTitles":[]})", 0, "No duplicate tabs were found."},
        {R"({"closedCount":-1,"closedTitles":[]})", 0, "No duplicate tabs were found."},
        {R"({"closedCount":1})", 0, unable},
        {"not json", 0, unable},
        {"WARNING: x\n{\"closedCount\":1,\"closedTitles\":[\"A\"]}", 0, unable},
        {R"({"closedCount":2147483648,"closedTitles":[]})", 0, unable},
        {R"({"closedCount":2,"closedTitles":["A","B"]})", 1,
         "Failed to execute tab cleaner script."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        const auto program = test::make_fake_program(
            dir.path(), "powershell", {.out = c.out, .exit_code = c.exit_code});
        // The stand-in itself needs the system's programs on its PATH.
        fakes.env->set("PATH", program.bin_dir().string() + ":/usr/bin:/bin");
        EXPECT_EQ(clean(), c.sentence);
        EXPECT_EQ(program.recorded_argv(),
                  (std::vector<std::string>{"-NoProfile", "-Command",
                                            std::string(tab_cleaner_script())}));
        EXPECT_EQ(program.recorded_stdin(), "");
    }

    // No powershell on the environment's PATH.
    fakes.env->set("PATH", (dir / "empty").string());
    EXPECT_EQ(clean(), "Failed to execute tab cleaner script.");
}

TEST_F(TabCleanerTest, TheLinuxCleanerClosesNothingAndSaysWhetherABrowserRuns) {
    const auto program = test::make_fake_program(dir.path(), "powershell",
                                                 {.out = R"({"closedCount":2,"closedTitles":[]})"});
    fakes.env->set("PATH", program.bin_dir().string());
    fakes.env->set("VH_POWERSHELL", "yes");  // only "1" chooses PowerShell

    EXPECT_EQ(clean(), "No duplicate tabs were found.");
    EXPECT_EQ(fakes.apps->calls_of(AppsCall::Kind::IsRunning),
              (std::vector<std::string>{"chrome.exe", "msedge.exe", "brave.exe", "firefox.exe"}));

    fakes.apps->script_running({true});
    EXPECT_EQ(clean(), "No duplicate tabs were found or unable to clean tabs.");
    EXPECT_FALSE(program.was_run());
    EXPECT_TRUE(fakes.desktop->input_log().empty());
}

}  // namespace
}  // namespace vh::environment_awareness::browser_context_engine
