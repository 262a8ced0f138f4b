#include "agents/research_agent.hpp"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "agents/agent_fixture.hpp"

namespace vh::agents::research_agent {
namespace {

namespace fs = std::filesystem;
using test::read_file;

const std::string kSuccess = "Research completed successfully. Report written to ";
const std::string kUnverified = "Failed (Research agent failed to verify report integrity.)";
const std::string kResearchPrompt =
    "Perform a quick web research simulation on: 'research vector databases'. Extract the top 4 "
    "items/frameworks with 1 sentence overview each.";
const std::string kSynthesisHead =
    "You are VORN OS Research Agent. Synthesize the following raw search data into a "
    "comprehensive comparison report in markdown format. Compare target systems, listing pros, "
    "cons, and recommendations.\n\nRaw Data:\n";

class Research : public ::testing::Test {
protected:
    Research() { f.fakes.env->set("VH_RESEARCH_DIR", reports().string()); }

    fs::path reports() const { return f.temp / "reports"; }
    fs::path report() const { return reports() / "gui_research.md"; }

    void set_key() { ASSERT_TRUE((*f.db()->lock())->set_setting("groq_api_key", "test-key")); }

    std::string run(const std::string& goal) {
        fs::create_directories(reports());
        const AgentServices services = f.services();
        return test::shown(ResearchAgent::run(f.handle(), goal, f.db(), services.language_models,
                                              {services.report_folder, services.temp_base}));
    }

    // The one recovery file written under the temp base.
    std::vector<fs::path> recovery_files() const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(f.temp_base())) {
            if (entry.is_regular_file()) files.push_back(entry.path());
        }
        return files;
    }

    std::vector<std::string> statuses() {
        std::vector<std::string> found;
        for (const auto& [status, description] : f.last_steps()) found.push_back(status);
        return found;
    }

    test::AgentFixture f;
};

TEST_F(Research, WithoutAKeyTheBuiltInReportIsWrittenAndPasses) {
    EXPECT_EQ(run("compare GUI toolkits"), kSuccess + report().string());
    EXPECT_EQ(read_file(report()), std::string(canned_report()));
    EXPECT_TRUE(f.models->model().prompts().empty());
    EXPECT_EQ(statuses(), (std::vector<std::string>(4, "Completed")));
    EXPECT_EQ(f.capture.out_lines(),
              (std::vector<std::string>{
                  "ResearchAgent: Commencing research goal: 'compare GUI toolkits'", ""}));
    EXPECT_EQ(canned_research_data(kTopicQuery),
              "Search results for 'Best Rust GUI frameworks in 2026: egui, Iced, Dioxus, Slint': "
              "egui (immediate mode, fast, cross-platform), Iced (Elm architecture, reactive), "
              "Dioxus (web-tech frontend, light), Slint (declarative, embedded & desktop).");
}

TEST_F(Research, WithAKeyTheTwoRepliesBecomeTheRawDataAndTheReport) {
    set_key();
    const std::string reply2 = "# Vector databases\n" + std::string(200, 'v');
    f.models->model().push_reply("reply one");
    f.models->model().push_reply(reply2);
    EXPECT_EQ(run("research vector databases"), kSuccess + report().string());
    EXPECT_EQ(f.models->model().prompts(),
              (std::vector<std::string>{kResearchPrompt, kSynthesisHead + "reply one"}));
    EXPECT_EQ(f.models->settings().at(0).api_key, "test-key");
    EXPECT_EQ(read_file(report()), reply2);
}

TEST_F(Research, AFailedFirstCallLeavesTheBuiltInDataForTheSecond) {
    set_key();
    f.models->model().push_error("service down");
    f.models->model().push_reply(std::string(150, 'r'));
    EXPECT_EQ(run("research vector databases"), kSuccess + report().string());
    EXPECT_EQ(f.models->model().prompts().at(1),
              kSynthesisHead + canned_research_data("research vector databases"));
}

TEST_F(Research, AReportOfAHundredBytesIsWrittenButFailsTheCheck) {
    set_key();
    f.models->model().push_reply("data");
    f.models->model().push_reply(std::string(100, 's'));
    EXPECT_EQ(run("research vector databases"), kUnverified);
    EXPECT_EQ(read_file(report()), std::string(100, 's'));
    EXPECT_EQ(statuses(),
              (std::vector<std::string>{"Completed", "Completed", "Completed", "Failed"}));
}

TEST_F(Research, AnUnwritableReportFolderSendsTheReportToARecoveryFolder) {
    test::write_file(f.temp / "plain", "a file");
    f.fakes.env->set("VH_RESEARCH_DIR", (f.temp / "plain" / "reports").string());
    const AgentServices services = f.services();
    const std::string outcome =
        test::shown(ResearchAgent::run(f.handle(), "research GUI", f.db(), nullptr,
                                       {services.report_folder, services.temp_base}));
    const auto files = recovery_files();
    ASSERT_EQ(files.size(), 1U);
    EXPECT_EQ(files[0].filename(), "gui_research.md");
    EXPECT_EQ(outcome, kSuccess + files[0].string());
    EXPECT_EQ(read_file(files[0]), std::string(canned_report()));
    EXPECT_EQ(f.last_steps().at(2).second, "Saved to recovery path: " + files[0].string());
    const auto lines = f.capture.out_lines();
    EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
              (std::vector<std::string>{"ResearchAgent: Failed to write to " +
                                            (f.temp / "plain" / "reports").string() +
                                            ". Trying recovery write to temp dir...",
                                        ""}));
}

TEST_F(Research, WhenBothWritesFailTheRunFails) {
    test::write_file(f.temp / "plain", "a file");
    f.fakes.env->set("VH_RESEARCH_DIR", (f.temp / "plain" / "reports").string());
    AgentServices services = f.services();
    services.temp_base = f.temp / "plain" / "tmp";
    EXPECT_EQ(test::shown(ResearchAgent::run(f.handle(), "research GUI", f.db(), nullptr,
                                             {services.report_folder, services.temp_base})),
              kUnverified);
    EXPECT_EQ(statuses(),
              (std::vector<std::string>{"Completed", "Completed", "Failed", "Failed"}));
}

TEST_F(Research, AnOlderReportDoesNotPassForAWriteThatFailed) {
    // The report's name is taken by a folder holding an old, large report: the write fails
    // there, and only the recovery copy written now may pass.
    test::write_file(report() / "old.md", std::string(500, 'o'));
    const std::string outcome = run("research GUI");
    const auto files = recovery_files();
    ASSERT_EQ(files.size(), 1U);
    EXPECT_EQ(outcome, kSuccess + files[0].string());
    EXPECT_EQ(read_file(report() / "old.md"), std::string(500, 'o'));
}

TEST_F(Research, ASecondRunReplacesTheReport) {
    test::write_file(report(), "an old report");
    EXPECT_EQ(run("research GUI"), kSuccess + report().string());
    EXPECT_EQ(read_file(report()), std::string(canned_report()));
    EXPECT_TRUE(recovery_files().empty());
}

TEST_F(Research, APoisonedStoreEndsTheRunAtItsFirstStep) {
    f.db()->poison_for_test();
    EXPECT_EQ(run("research GUI"), "Failed (poisoned lock: another task failed inside)");
    f.db()->clear_poison_for_test();
    EXPECT_EQ(statuses(), (std::vector<std::string>{"Running", "Pending", "Pending", "Pending"}));
    EXPECT_FALSE(fs::exists(report()));
}

}  // namespace
}  // namespace vh::agents::research_agent
