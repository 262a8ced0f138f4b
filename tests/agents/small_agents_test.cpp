// The browser, file, memory, developer and system agents.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "agents/agent_fixture.hpp"
#include "agents/browser_agent.hpp"
#include "agents/developer_agent.hpp"
#include "agents/file_agent.hpp"
#include "agents/memory_agent.hpp"
#include "agents/system_agent.hpp"
#include "intelligence/solution_database.hpp"
#include "intelligence/task_memory.hpp"
#include "plugin/video_site.hpp"
#include "support/fake_program.hpp"

namespace vh::agents {
namespace {

namespace fs = std::filesystem;
using platform::fake::LaunchCall;
using Steps = std::vector<std::pair<std::string, std::string>>;

// ---- browser ----

struct BrowserCase {
    std::string goal;
    std::optional<std::string> opened;  // the address the launcher got
    std::string outcome;
};

TEST(BrowserAgent, TheGoalPicksTheCleanUpTheVideoSearchOrNothing) {
    const BrowserCase cases[] = {
        {"close duplicate tabs on youtube", std::nullopt, "Closed 2 duplicate tab(s)"},
        {"youtube rust ownership", plugin::video_search_url("Rust tutorials"),
         "Search results for YouTube opened successfully."},
        {"youtube jazz", plugin::video_search_url("coding references"),
         "Search results for YouTube opened successfully."},
        {"open the browser", std::nullopt,
         "No specific browser automation match. Scanned tabs successfully."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.goal);
        test::AgentFixture f;
        int cleanups = 0;
        const plugin::TabCleaner cleaner = [&cleanups]() -> Result<std::string> {
            ++cleanups;
            return std::string("Closed 2 duplicate tab(s)");
        };
        EXPECT_EQ(test::shown(browser_agent::BrowserAgent::run(f.handle(), c.goal, cleaner)),
                  c.outcome);
        EXPECT_EQ(cleanups, c.goal.starts_with("close") ? 1 : 0);
        std::vector<LaunchCall> expected;
        if (c.opened) expected.push_back({LaunchCall::Kind::Open, *c.opened});
        EXPECT_EQ(f.fakes.launcher->calls(), expected);
        EXPECT_EQ(f.last_steps(), (Steps{{"Completed", "Found 0 open tabs in active browsers"},
                                         {"Completed", c.outcome},
                                         {"Completed",
                                          "Confirm target browser tab state conforms to request"}}));
    }
    EXPECT_EQ(plugin::video_search_url("Rust tutorials"),
              "https://www.youtube.com/results?search_query=Rust+tutorials");
}

TEST(BrowserAgent, OpeningAndCleanUpFailuresBecomeTheSuccessText) {
    test::AgentFixture f;
    f.fakes.launcher->fail("x");
    EXPECT_EQ(test::shown(browser_agent::BrowserAgent::run(f.handle(), "youtube jazz",
                                                           plugin::default_tab_cleaner())),
              "Failed to open YouTube search: x");
    EXPECT_EQ(test::shown(browser_agent::BrowserAgent::run(f.handle(), "clean my tabs",
                                                           plugin::default_tab_cleaner())),
              "closing duplicate browser tabs is not available yet");
}

// ---- file ----

TEST(FileAgent, CountsTheTopLevelFilesOfDownloadsAndSaysItMovedNothing) {
    test::AgentFixture f;
    const fs::path downloads = f.home() / "Downloads";
    for (const char* name : {"a.txt", "b.pdf", "c"}) test::write_file(downloads / name, name);
    fs::create_directories(downloads / "folder");
    test::write_file(downloads / "folder" / "inner.txt", "inner");
    const auto before = test::list_tree(downloads);

    const std::string sentence =
        "Scanned Downloads folder containing 3 root files. Nothing was moved; say \"organize my "
        "downloads\" to sort them.";
    EXPECT_EQ(test::shown(file_agent::FileAgent::run(f.handle(), "organize files",
                                                     f.services().downloads())),
              sentence);
    EXPECT_EQ(f.last_steps(),
              (Steps{{"Completed", "Located path: \"" + downloads.string() + "\""},
                     {"Completed", sentence}}));
    EXPECT_EQ(test::list_tree(downloads), before);
}

TEST(FileAgent, OtherGoalsAndAMissingDownloadsFolderStillSucceed) {
    test::AgentFixture f;
    const auto downloads = f.services().downloads();
    EXPECT_EQ(test::shown(file_agent::FileAgent::run(f.handle(), "open a file", downloads)),
              "FileAgent scanned local directory successfully.");
    EXPECT_EQ(test::shown(file_agent::FileAgent::run(f.handle(), "my downloads", downloads)),
              "Downloads directory not found on device.");
    EXPECT_EQ(test::shown(file_agent::FileAgent::run(f.handle(), "my downloads", std::nullopt)),
              "Downloads directory not found on device.");
    EXPECT_EQ(f.last_steps().at(0).second, "Located path: \"\"");
}

// ---- memory ----

class MemoryAgentTest : public ::testing::Test {
protected:
    std::string run(const std::string& goal) {
        return test::shown(memory_agent::MemoryAgent::run(f.handle(), goal, f.db()));
    }
    test::AgentFixture f;
};

TEST_F(MemoryAgentTest, TheGoalWithoutItsCommandWordsIsTheQuery) {
    const struct {
        std::string goal;
        std::string query;
    } cases[] = {
        {"search memory for my birthday", "for my birthday"},
        {"Memory of Paris", "Memory of Paris"},
        {"memory search", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(memory_agent::memory_query(c.goal), c.query) << c.goal;
}

TEST_F(MemoryAgentTest, TheBestMatchIsRecalled) {
    ASSERT_TRUE((*f.db()->lock())->store_memory("reminder for my birthday party", {}));
    ASSERT_TRUE((*f.db()->lock())->store_memory("the cat is grey", {}));
    EXPECT_EQ(run("search memory for my birthday"),
              "Recalled matched fact: 'reminder for my birthday party'");
    EXPECT_EQ(f.last_steps(),
              (Steps{{"Completed", "Found 1 matched memories in SQLite"},
                     {"Completed", "Recalled matched fact: 'reminder for my birthday party'"}}));
    // The empty query matches every memory.
    EXPECT_EQ(run("memory search").substr(0, 23), "Recalled matched fact: ");
    EXPECT_EQ(f.last_steps().at(0).second, "Found 2 matched memories in SQLite");
    EXPECT_EQ(run("Memory of Paris"),
              "No direct memory records matched this goal. Scanned indexed records successfully.");
}

TEST_F(MemoryAgentTest, APoisonedStoreFailsWithStepOneRunning) {
    f.db()->poison_for_test();
    EXPECT_EQ(run("recall a fact"), "Failed (poisoned lock: another task failed inside)");
    f.db()->clear_poison_for_test();
    EXPECT_EQ(f.last_steps(),
              (Steps{{"Running", "Search SQLite memory records for matching context keywords"},
                     {"Pending", "Map and rank extracted nodes in the knowledge graph"}}));
}

// ---- developer ----

TEST(DeveloperAgent, CountsTheConfiguredProjectsFiles) {
    test::AgentFixture f;
    const fs::path project = f.temp / "project";
    for (const char* name : {"src/main.rs", "Cargo.toml", "README.md", "node_modules/x.js"}) {
        test::write_file(project / name, "x");
    }
    f.fakes.env->set("VH_PROJECT_DIR", project.string());
    const std::string sentence =
        "No active compile errors or warnings found on screen. Checked codebase successfully.";
    EXPECT_EQ(test::shown(developer_agent::DeveloperAgent::run(f.handle(), "review my code",
                                                               f.db(),
                                                               f.services().project_folder)),
              sentence);
    EXPECT_EQ(f.last_steps(), (Steps{{"Completed", "Scanned codebase containing 3 active files"},
                                     {"Completed", sentence}}));
}

TEST(DeveloperAgent, AnErrorGoalAnswersWithTheStoredFixForTheFixedQuery) {
    test::AgentFixture f;
    {
        auto db = f.db()->lock();
        ASSERT_TRUE(intelligence::solution_database::save_solution(
            **db, "error[E0382]", "clone the value before the move", "cargo build"));
    }
    const std::string fix =
        intelligence::task_memory::recall_build_fix(**f.db()->lock(), "error[E0382]").value();
    ASSERT_NE(fix.find("clone the value"), std::string::npos);
    EXPECT_EQ(test::shown(developer_agent::DeveloperAgent::run(f.handle(),
                                                               "fix the compile error", f.db(),
                                                               f.services().project_folder)),
              "Diagnostic Complete. Suggested Fix:\n" + fix);
    EXPECT_EQ(f.last_steps().at(0).second, "Scanned codebase containing 0 active files");
}

TEST(DeveloperAgent, APoisonedStoreFailsWithStepTwoRunning) {
    test::AgentFixture f;
    f.db()->poison_for_test();
    EXPECT_EQ(test::shown(developer_agent::DeveloperAgent::run(f.handle(), "review my code",
                                                               f.db(), std::nullopt)),
              "Failed (poisoned lock: another task failed inside)");
    f.db()->clear_poison_for_test();
    EXPECT_EQ(f.last_steps().at(1).first, "Running");
}

// ---- system check ----

TEST(SystemAgent, AsksTheFirstNamedToolForItsVersion) {
    const struct {
        std::string goal;
        std::string tool;
    } cases[] = {
        // The fake environment has no PATH, so no "python": Python is asked as python3.
        {"check node and python", "python3"}, {"Rust please", "rustc"}, {"node", "node"},
        {"flutter", "flutter"},               {"say hello", "git"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.goal);
        test::AgentFixture f;
        f.fakes.process_runner->add_rule(c.tool, {.out = "git version 2.39.2\n"},
                                         platform::fake::args_are({"--version"}));
        EXPECT_EQ(test::shown(system_agent::SystemAgent::run(f.handle(), c.goal)),
                  "Environment setup check completed: git version 2.39.2.");
        const auto calls = f.fakes.process_runner->calls();
        ASSERT_EQ(calls.size(), 1U);
        EXPECT_EQ(calls[0].job.program, c.tool);
        EXPECT_EQ(calls[0].job.timeout, platform::Seconds(300.0));
        EXPECT_EQ(f.last_steps(),
                  (Steps{{"Completed", "Found: git version 2.39.2"},
                         {"Completed", "Run version check commands to verify PATH availability"}}));
    }
}

TEST(SystemAgent, AsksPythonByTheNameFoundOnThePath) {
    const struct {
        std::vector<std::string> installed;
        std::string program;
    } cases[] = {
        {{"python", "python3"}, "python"},
        {{"python3"}, "python3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        test::AgentFixture f;
        for (const std::string& program : c.installed) {
            test::make_fake_program(f.temp.path(), program);
        }
        f.fakes.env->set("PATH", (f.temp / "bin").string());
        f.fakes.process_runner->add_rule(c.program, {.out = "Python 3.11.2\n"},
                                         platform::fake::args_are({"--version"}));
        EXPECT_EQ(test::shown(system_agent::SystemAgent::run(f.handle(), "setup python")),
                  "Environment setup check completed: Python 3.11.2.");
        const auto calls = f.fakes.process_runner->calls();
        ASSERT_EQ(calls.size(), 1U);
        EXPECT_EQ(calls[0].job.program, c.program);
    }
}

TEST(SystemAgent, AMissingOrFailingToolFailsBothSteps) {
    const struct {
        std::optional<platform::fake::ScriptedReply> reply;  // none: no such program
        std::string detail;
    } cases[] = {
        {std::nullopt, "No such file or directory (os error 2)"},
        {platform::fake::ScriptedReply{.err = " not found \n", .exit_code = 1}, "not found"},
        {platform::fake::ScriptedReply{.start_error = "timed out after 300 seconds"},
         "timed out after 300 seconds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.detail);
        test::AgentFixture f;
        if (c.reply) f.fakes.process_runner->add_rule("git", *c.reply);
        EXPECT_EQ(test::shown(system_agent::SystemAgent::run(f.handle(), "say hello")),
                  "Failed (Pre-requisite missing: " + c.detail + ")");
        EXPECT_EQ(f.last_steps(),
                  (Steps{{"Failed", "Dependency not found or error occurred: " + c.detail},
                         {"Failed", "Run version check commands to verify PATH availability"}}));
    }
}

// ---- stopping ----

// An agent told to stop before its first step does nothing and reports itself stopped; the
// system check's tool gets the stop token, so a stop ends its program.
TEST(AgentStop, AStopBeforeTheFirstStepDoesNothing) {
    test::AgentFixture f;
    test::write_file(f.downloads() / "a.txt", "a");
    std::stop_source stop;
    stop.request_stop();
    const AgentOutcome outcomes[] = {
        browser_agent::BrowserAgent::run(f.handle(), "youtube jazz", plugin::default_tab_cleaner(),
                                         stop.get_token()),
        file_agent::FileAgent::run(f.handle(), "organize files", f.services().downloads(),
                                   stop.get_token()),
        memory_agent::MemoryAgent::run(f.handle(), "recall a fact", f.db(), stop.get_token()),
        developer_agent::DeveloperAgent::run(f.handle(), "fix the error", f.db(), std::nullopt,
                                             stop.get_token()),
        system_agent::SystemAgent::run(f.handle(), "say hello", stop.get_token()),
    };
    for (const AgentOutcome& outcome : outcomes) {
        EXPECT_EQ(test::shown(outcome), "Failed (Stopped)");
        EXPECT_TRUE(is_stopped(outcome));
    }
    EXPECT_TRUE(f.fakes.launcher->calls().empty());
    EXPECT_TRUE(f.fakes.process_runner->calls().empty());
    for (const auto& [status, description] : f.last_steps()) EXPECT_EQ(status, "Pending");
}

TEST(AgentStop, TheSystemChecksToolGetsTheAgentsStopToken) {
    test::AgentFixture f;
    f.fakes.process_runner->add_rule("git", {.out = "git version 1\n"});
    std::stop_source stop;
    EXPECT_EQ(test::shown(system_agent::SystemAgent::run(f.handle(), "say hello",
                                                         stop.get_token())),
              "Environment setup check completed: git version 1.");
    const auto calls = f.fakes.process_runner->calls();
    ASSERT_EQ(calls.size(), 1U);
    EXPECT_FALSE(calls[0].job.stop.stop_requested());
    stop.request_stop();
    EXPECT_TRUE(calls[0].job.stop.stop_requested());
}

}  // namespace
}  // namespace vh::agents
