#include "agents/agent_manager.hpp"

#include <latch>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "agents/agent_fixture.hpp"

namespace vh::agents {
namespace {

using Statuses = std::map<std::string, std::string>;
using database::SharedDatabase;
using shell::AppHandle;

const Statuses kAllIdle = {{"BrowserAgent", "Idle"},  {"FileAgent", "Idle"},
                           {"MemoryAgent", "Idle"},   {"DeveloperAgent", "Idle"},
                           {"ResearchAgent", "Idle"}, {"AutomationAgent", "Idle"}};

AgentBody answering(std::string text) {
    return [text](const AppHandle&, const std::string&, const SharedDatabase&,
                  std::stop_token) -> AgentOutcome { return text; };
}

// The program's table (names, keywords, status texts) with every body answering "ok"; the
// fallback row is the last entry of `bodies` when named "fallback".
class Swarm : public ::testing::Test {
protected:
    explicit Swarm(bool with_state = true) : f(with_state) {
        table = program_agent_table(f.services());
        for (AgentRow& row : table.rows) row.body = answering("ok");
        table.fallback.body = answering("ok");
    }

    AgentRow& row(const std::string& name) {
        for (AgentRow& row : table.rows) {
            if (row.name == name) return row;
        }
        throw std::runtime_error("no row " + name);
    }

    std::string run(const std::string& goal) {
        return AgentManager::run_swarm(f.handle(), f.db(), goal, table, runs);
    }

    Statuses statuses() { return **f.state->agent_activity->lock(); }

    test::AgentFixture f;
    AgentTable table;
    SwarmRuns runs;
};

TEST_F(Swarm, AGoalWithoutKeywordsRunsTheSystemCheckUnderTheAutomationName) {
    Statuses during;
    table.fallback.body = [&](const AppHandle&, const std::string& goal, const SharedDatabase&,
                              std::stop_token) -> AgentOutcome {
        during = statuses();
        return "checked " + goal;
    };
    EXPECT_EQ(run("say hello"), "AutomationAgent: checked say hello");
    Statuses expected = kAllIdle;
    expected["AutomationAgent"] = "Running: Running system diagnostics";
    EXPECT_EQ(during, expected);
    EXPECT_EQ(statuses(), kAllIdle);
    EXPECT_EQ(f.capture.out_lines(),
              (std::vector<std::string>{
                  "AgentManager: Swarm coordinator received goal: 'say hello'", ""}));
}

// Rows pick on whole words; only a request to sort the Downloads starts the organizer (and
// then not the file agent). The fallback answers "checked" here, to tell it from the organizer.
TEST_F(Swarm, RowsPickTheirAgentsByWholeWordsInTableOrder) {
    table.fallback.body = answering("checked");
    const struct {
        std::string goal;
        std::string lines;
    } cases[] = {
        {"Organize my Downloads folder", "AutomationAgent: ok"},
        {"clean up downloads and compare browser tabs",
         "BrowserAgent: ok\nResearchAgent: ok\nAutomationAgent: ok"},
        {"how do I organize my downloads", "FileAgent: ok"},
        {"organize my files", "FileAgent: ok"},
        {"compare python operating system designs", "ResearchAgent: ok"},
        {"launch the volume automation system", "AutomationAgent: checked"},
        {"read my blogs", "AutomationAgent: checked"},
        {"check the filesystem", "AutomationAgent: checked"},
        {"YOUTUBE", "BrowserAgent: ok"},
        {"recall the arxiv facts of my browser code files",
         "BrowserAgent: ok\nFileAgent: ok\nMemoryAgent: ok\nDeveloperAgent: ok\n"
         "ResearchAgent: ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.goal);
        EXPECT_EQ(run(c.goal), c.lines);
        EXPECT_EQ(statuses(), kAllIdle);
    }
}

TEST_F(Swarm, ResultsAreCollectedInStartOrderWhateverFinishesFirst) {
    std::latch research_done(1);
    std::string research_while_browser_runs;
    row("ResearchAgent").body = [&](const AppHandle&, const std::string&, const SharedDatabase&,
                                    std::stop_token) -> AgentOutcome {
        research_done.count_down();
        return std::string("ok");
    };
    row("BrowserAgent").body = [&](const AppHandle&, const std::string&, const SharedDatabase&,
                                   std::stop_token) -> AgentOutcome {
        research_done.wait();
        // The coordinator still waits for this agent, so the finished one keeps its status.
        research_while_browser_runs = statuses().at("ResearchAgent");
        return std::string("ok");
    };
    EXPECT_EQ(run("Open YouTube and research GUI frameworks"),
              "BrowserAgent: ok\nResearchAgent: ok");
    EXPECT_EQ(research_while_browser_runs, "Running: Scraping web sources");
    EXPECT_EQ(statuses(), kAllIdle);
}

TEST_F(Swarm, AFailureIsALineAndAThrowingAgentLeavesNoLineAndKeepsItsStatus) {
    row("MemoryAgent").body = [](const AppHandle&, const std::string&, const SharedDatabase&,
                                 std::stop_token) -> AgentOutcome { return err("x"); };
    EXPECT_EQ(run("memory and code"), "MemoryAgent: Failed (x)\nDeveloperAgent: ok");
    EXPECT_EQ(statuses(), kAllIdle);

    row("MemoryAgent").body = [](const AppHandle&, const std::string&, const SharedDatabase&,
                                 std::stop_token) -> AgentOutcome {
        throw std::runtime_error("broken");
    };
    EXPECT_EQ(run("memory and code"), "DeveloperAgent: ok");
    Statuses expected = kAllIdle;
    expected["MemoryAgent"] = "Running: Retrieving facts";
    EXPECT_EQ(statuses(), expected);
}

TEST_F(Swarm, AMapWithEntriesIsNotSeededAgain) {
    (**f.state->agent_activity->lock())["BrowserAgent"] = "Busy";
    EXPECT_EQ(run("say hello"), "AutomationAgent: ok");
    EXPECT_EQ(statuses(), (Statuses{{"AutomationAgent", "Idle"}, {"BrowserAgent", "Busy"}}));
}

TEST_F(Swarm, APoisonedMapGetsNoStatusesAndTheLinesStillComeBack) {
    f.state->agent_activity->poison_for_test();
    EXPECT_EQ(run("code files"), "FileAgent: ok\nDeveloperAgent: ok");
    f.state->agent_activity->clear_poison_for_test();
    EXPECT_EQ(statuses(), Statuses{});
}

class StatelessSwarm : public Swarm {
protected:
    StatelessSwarm() : Swarm(false) {}
};

TEST_F(StatelessSwarm, WithoutAStateNoStatusIsWrittenAndTheLinesStillComeBack) {
    EXPECT_EQ(run("code files"), "FileAgent: ok\nDeveloperAgent: ok");
    EXPECT_EQ(statuses(), Statuses{});
}

TEST(SetAgentStatus, StoresUnderTheNameAndSkipsAMissingOrPoisonedMap) {
    set_agent_status(nullptr, "FileAgent", "Busy");
    AgentStatusMap map;
    set_agent_status(&map, "FileAgent", "Busy");
    set_agent_status(&map, "FileAgent", "Idle");
    EXPECT_EQ(**map.lock(), (Statuses{{"FileAgent", "Idle"}}));
    map.poison_for_test();
    set_agent_status(&map, "FileAgent", "Busy");
    map.clear_poison_for_test();
    EXPECT_EQ(**map.lock(), (Statuses{{"FileAgent", "Idle"}}));
}

// One real agent: its start line, and exactly one event per change of its list.
TEST(SwarmEvents, TheFileAgentSendsItsListOnceForEachChange) {
    test::AgentFixture f;
    const AgentTable table = program_agent_table(f.services());
    SwarmRuns runs;
    EXPECT_EQ(AgentManager::run_swarm(f.handle(), f.db(), "open a file", table, runs),
              "FileAgent: FileAgent scanned local directory successfully.");

    const auto list = [](const std::string& status1, const std::string& description1,
                         const std::string& status2, const std::string& description2) {
        return OrderedJson::parse(R"({"goal":"open a file","steps":[{"name":"Locate Files","description":)" +
                                  OrderedJson(description1).dump() + R"(,"status":")" + status1 +
                                  R"(","exec_cmd":null,"verify_cmd":null},{"name":"Execute File Operation","description":)" +
                                  OrderedJson(description2).dump() + R"(,"status":")" + status2 +
                                  R"(","exec_cmd":null,"verify_cmd":null}]})");
    };
    const std::string locate = "Scan active directory for requested files";
    const std::string operate = "Perform read, write, or organize folder action";
    const std::string located = "Located path: \"" + (f.home() / "Downloads").string() + "\"";
    const std::string scanned = "FileAgent scanned local directory successfully.";
    EXPECT_EQ(f.step_events(),
              (std::vector<OrderedJson>{list("Pending", locate, "Pending", operate),
                                        list("Running", locate, "Pending", operate),
                                        list("Completed", located, "Pending", operate),
                                        list("Completed", located, "Running", operate),
                                        list("Completed", located, "Completed", scanned)}));
    EXPECT_EQ(f.capture.out_lines(),
              (std::vector<std::string>{
                  "AgentManager: Swarm coordinator received goal: 'open a file'", "",
                  "FileAgent: Initiating file task for goal: 'open a file'", ""}));
}

}  // namespace
}  // namespace vh::agents
