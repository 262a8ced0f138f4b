// The scenario program's pass run in-process on the fake desktop: the whole pass, a Notepad of
// the user's spared, a process list that cannot be read, the options, and injected start
// failures.

#include "parley/parley_run.hpp"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "parley/test_database.hpp"
#include "pipeline/reply_threads.hpp"
#include "platform/fake/fake_platform.hpp"
#include "platform/linux/system_clock.hpp"
#include "support/diag_capture.hpp"
#include "support/temp_dir.hpp"
#include "voice/speech_services.hpp"

namespace vh::parley {
namespace {

namespace fs = std::filesystem;
using platform::fake::AppsCall;

// The fake desktop as the program sees it under VH_FAKE_DESKTOP=1, with its data folder and
// home in a temporary folder and the test database beside them.
class ParleyRunTest : public ::testing::Test {
protected:
    ParleyRunTest() {
        fakes.env->set("LOCALAPPDATA", (folder / "local").string());
        fakes.env->set("HOME", folder.path().string());
        fakes.apps->keep_started_running();
    }
    ~ParleyRunTest() override {
        pipeline::wait_for_reply_threads();
        voice::uninstall_program_speech();
    }

    ParleyOptions options(std::vector<std::string> arguments) const {
        ParleyOptions made;
        made.arguments = std::move(arguments);
        made.platform = fakes.platform();
        // The launch check waits on the clock for the handler: real time.
        made.platform.clock = std::make_shared<platform::SystemClock>();
        return made;
    }

    fs::path database() const { return folder / "conv.db"; }

    // The index of the line, or the number of lines when it is missing.
    std::size_t index_of(const std::vector<std::string>& lines, const std::string& line) const {
        return static_cast<std::size_t>(std::find(lines.begin(), lines.end(), line) -
                                        lines.begin());
    }

    test::TempDir folder;
    platform::fake::FakePlatform fakes = platform::fake::make_fake_platform();
};

TEST_F(ParleyRunTest, AWholePassPrintsEveryLineInOrderAndRemovesTheDatabase) {
    test::DiagCapture capture;
    EXPECT_EQ(run(options({database().string(), "ignored"})), 0);
    const std::vector<std::string> out = capture.out_lines();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.front(), kTitle);
    // The library's registration lines come after the title, in their order.
    EXPECT_EQ(out[1], "PluginManager: Registering plugin: BrowserPlugin");
    EXPECT_EQ(out[6], "ActionBus: Registering handler for DesktopControl");
    EXPECT_EQ(out[8], "ActionBus: Registering handler for MemoryAccess");
    const std::vector<std::string> ordered = {
        "[1] Testing Conversational Context Reference Resolution...",
        "  'delete them' resolved to: 'delete code lines'",
        "[2] Testing Action Verification via 'launch_app' for notepad...",
        "  Is notepad running before test? false",
        "  Executing launch_app command for notepad...",
        "  Is notepad running after test? true",
        "  Closing notepad...",
        "DesktopControl: Terminating process: notepad.exe",
        "[3] Testing Task Execution Memory database records...",
        std::string(kPassedLine),
    };
    std::size_t previous = 0;
    for (const std::string& line : ordered) {
        const std::size_t at = index_of(out, line);
        ASSERT_LT(at, out.size()) << line;
        EXPECT_GT(at, previous) << line;
        previous = at;
    }
    const auto outcome = std::find_if(out.begin(), out.end(), [](const std::string& line) {
        return line.starts_with("  Execution outcome: ");
    });
    ASSERT_NE(outcome, out.end());
    EXPECT_NE(outcome->find("Successfully launched notepad"), std::string::npos) << *outcome;
    // The reply thread may write between the heading and the record's line.
    const auto found = std::find_if(out.begin(), out.end(), [](const std::string& line) {
        return line.starts_with("  Last execution: ");
    });
    ASSERT_NE(found, out.end());
    const std::string& last_execution = *found;
    EXPECT_GT(static_cast<std::size_t>(found - out.begin()), index_of(out, ordered[ordered.size() - 2]));
    EXPECT_TRUE(last_execution.starts_with(
        "  Last execution: task_name='launch_app', command='DesktopControl({"))
        << last_execution;
    EXPECT_NE(last_execution.find("\"app_name\": \"notepad\""), std::string::npos);
    EXPECT_NE(last_execution.find("success=true"), std::string::npos);
    EXPECT_TRUE(capture.err_lines().empty());

    // The launch was ended again, and the store left nothing behind.
    EXPECT_FALSE(fakes.apps->is_running("notepad.exe"));
    for (const std::string& entry : test::list_tree(folder.path())) {
        EXPECT_FALSE(entry.starts_with("conv.db")) << entry;
    }
}

TEST_F(ParleyRunTest, ANotepadOfTheUsersIsSparedAndSeenBeforeTheTest) {
    const auto users = fakes.apps->start("notepad.exe");
    ASSERT_TRUE(users);
    test::DiagCapture capture;
    EXPECT_EQ(run(options({database().string()})), 0);
    const std::vector<std::string> out = capture.out_lines();
    EXPECT_LT(index_of(out, "  Is notepad running before test? true"), out.size());
    EXPECT_EQ(fakes.apps->calls_of(AppsCall::Kind::Kill),
              (std::vector<std::string>{"notepad.exe"}));
    const auto calls = fakes.apps->calls();
    const auto kill = std::find_if(calls.begin(), calls.end(), [](const AppsCall& call) {
        return call.kind == AppsCall::Kind::Kill;
    });
    ASSERT_NE(kill, calls.end());
    EXPECT_EQ(kill->args, (std::vector<std::string>{std::to_string(*users)}));
    EXPECT_EQ(fakes.apps->processes("notepad.exe").value(), (std::vector<platform::Pid>{*users}));
}

TEST_F(ParleyRunTest, WhenTheEarlierNotepadsCannotBeListedNoneIsClosed) {
    fakes.apps->fail_processes("Permission denied (os error 13)");
    test::DiagCapture capture;
    EXPECT_EQ(run(options({database().string()})), 0);
    EXPECT_TRUE(fakes.apps->calls_of(AppsCall::Kind::Kill).empty());
    EXPECT_EQ(capture.err_lines(),
              (std::vector<std::string>{
                  "Parley: not closing notepad: the processes running before the test could not "
                  "be listed: Permission denied (os error 13)"}));
    const std::vector<std::string> out = capture.out_lines();
    EXPECT_EQ(index_of(out, "DesktopControl: Terminating process: notepad.exe"), out.size());
    EXPECT_LT(index_of(out, std::string(kPassedLine)), out.size());
}

TEST_F(ParleyRunTest, OptionsAreNeverTakenAsAPath) {
    struct Case {
        const char* argument;
        int code;
        bool usage_on_out;
    };
    for (const Case& c : {Case{"-h", 0, true}, Case{"--help", 0, true}, Case{"-x", 2, false},
                          Case{"--db=conv.db", 2, false}}) {
        test::DiagCapture capture;
        EXPECT_EQ(run(options({c.argument, database().string()})), c.code) << c.argument;
        const std::vector<std::string> usage{std::string(kUsage)};
        EXPECT_EQ(capture.out_lines(), c.usage_on_out ? usage : std::vector<std::string>{});
        EXPECT_EQ(capture.err_lines(), c.usage_on_out ? std::vector<std::string>{} : usage);
    }
    EXPECT_TRUE(test::list_tree(folder.path()).empty());
}

TEST_F(ParleyRunTest, AFailingContextFactoryEndsTheRunBeforeTheScenarios) {
    ParleyOptions failing = options({database().string()});
    failing.context_factory = []() -> Result<shell::AppContext> { return err("no pages"); };
    test::DiagCapture capture;
    EXPECT_EQ(run(failing), 101);
    EXPECT_EQ(capture.err_lines(),
              (std::vector<std::string>{
                  "The generated application context failed during creation: no pages"}));
    const std::vector<std::string> out = capture.out_lines();
    EXPECT_EQ(index_of(out, "[1] Testing Conversational Context Reference Resolution..."),
              out.size());
}

TEST_F(ParleyRunTest, AStoreThatCannotBeOpenedStopsAfterTheTitle) {
    fs::create_directory(database());
    test::DiagCapture capture;
    EXPECT_EQ(run(options({database().string()})), 101);
    EXPECT_EQ(capture.out_lines(), (std::vector<std::string>{std::string(kTitle)}));
    const std::vector<std::string> err = capture.err_lines();
    ASSERT_EQ(err.size(), 1u);
    EXPECT_TRUE(err.front().starts_with(kOpenFailed)) << err.front();
    EXPECT_TRUE(fs::is_directory(database()));
}

}  // namespace
}  // namespace vh::parley
