// Typed goals for the agents through the built program: the command center's "process_intent"
// starts the swarm, whose agents report their steps as "planner-update" events and their
// statuses through the mission-control data, on the fake desktop with a home of its own.

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/json.hpp"
#include "support/driver_requests.hpp"
#include "support/headless_driver.hpp"
#include "support/program_home.hpp"
#include "support/temp_dir.hpp"

namespace vh::test {
namespace {

namespace fs = std::filesystem;

// The start of the agent step's reply (the persona may frame and space it).
constexpr const char* kAgentsStarted = "Initializing Autonomous Agent for goal execution...";

const std::map<std::string, std::string> kAllIdle = {
    {"AutomationAgent", "Idle"}, {"BrowserAgent", "Idle"},  {"DeveloperAgent", "Idle"},
    {"FileAgent", "Idle"},       {"MemoryAgent", "Idle"},   {"ResearchAgent", "Idle"}};

class AgentGoalEndToEnd : public ::testing::Test {
protected:
    // The command center is where goals are typed and the dashboard polls.
    void SetUp() override {
        const Json shown = answer_to(
            driver, request_line(next_id++, "main", "show_command_center", Json::object()),
            events);
        ASSERT_EQ(shown.value("ok", false), true) << shown.dump();
    }

    void TearDown() override {
        const DriverEnd end = driver.wait();
        EXPECT_EQ(end.exit_code, 0) << end.err;
    }

    fs::path downloads() const { return home.home / "Downloads"; }

    // The typed command's reply text.
    std::string type(const std::string& text) {
        const Json reply =
            answer_to(driver, request_line(next_id++, "command_center", "process_intent",
                                           {{"text", text}}),
                      events);
        EXPECT_EQ(reply.value("ok", false), true) << reply.dump();
        return reply.value("value", "");
    }

    // The agents' statuses once every started agent is back to "Idle" and the last step of each
    // named step list has ended; none when that takes too long.
    std::optional<std::map<std::string, std::string>> wait_for_agents(
        const std::string& goal, const std::vector<std::string>& first_steps) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            const Json data = answer_to(
                driver,
                request_line(next_id++, "command_center", "get_mission_control_data",
                             Json::object()),
                events);
            const auto statuses =
                data["value"]["agent_activity"].get<std::map<std::string, std::string>>();
            bool ended = statuses == kAllIdle;
            for (const std::string& first : first_steps) {
                const auto last = last_steps(goal, first);
                ended = ended && last && !last->empty() &&
                        last->back().value("status", "") != "Pending" &&
                        last->back().value("status", "") != "Running";
            }
            if (ended) return statuses;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return std::nullopt;
    }

    // Every "planner-update" step list of the goal whose first step has the name, in order.
    std::vector<Json> step_lists(const std::string& goal, const std::string& first) const {
        std::vector<Json> lists;
        for (const Json& event : events) {
            if (event.value("event", "") != "planner-update") continue;
            const Json& payload = event["payload"];
            if (payload.value("goal", "") != goal || payload["steps"].empty()) continue;
            if (payload["steps"][0].value("name", "") == first) lists.push_back(payload["steps"]);
        }
        return lists;
    }

    std::optional<Json> last_steps(const std::string& goal, const std::string& first) const {
        const auto lists = step_lists(goal, first);
        if (lists.empty()) return std::nullopt;
        return lists.back();
    }

    static std::vector<std::string> statuses_of(const Json& steps) {
        std::vector<std::string> statuses;
        for (const Json& step : steps) statuses.push_back(step.value("status", ""));
        return statuses;
    }

    ProgramHome home;
    HeadlessDriver driver{[this] {
        DriverOptions options = home.options();
        for (const char* name : {"USERPROFILE", "VH_HOME_FALLBACK", "VH_RESEARCH_DIR",
                                 "VH_PROJECT_DIR", "GROQ_API_KEY"}) {
            options.env.emplace_back(name, std::nullopt);
        }
        return options;
    }()};
    std::vector<Json> events;
    int next_id = 1;
};

TEST_F(AgentGoalEndToEnd, ARequestToOrganizeTheDownloadsSortsTheHomeDownloads) {
    const std::map<std::string, std::string> files = {
        {"report.pdf", "Documents"}, {"photo.jpg", "Images"}, {"backup.zip", "Archives"},
        {"setup.exe", "Installers"}, {"main.py", "Code"},     {"notes.xyz", "Other"}};
    for (const auto& [name, folder] : files) write_file(downloads() / name, name);
    write_file(downloads() / "Old" / "kept.txt", "kept");

    const std::string goal = "organize my downloads";
    EXPECT_NE(type(goal).find(kAgentsStarted), std::string::npos);
    // A request to sort the Downloads starts the organizer alone.
    const auto statuses = wait_for_agents(goal, {"Locate and Scan Folder"});
    ASSERT_TRUE(statuses) << Json(events).dump();

    for (const auto& [name, folder] : files) {
        EXPECT_EQ(read_file(downloads() / folder / name), name) << name;
        EXPECT_FALSE(fs::exists(downloads() / name)) << name;
    }
    EXPECT_EQ(read_file(downloads() / "Old" / "kept.txt"), "kept");

    // The organizer's four steps: first all pending, then one event per change, all completed.
    const auto organizer = step_lists(goal, "Locate and Scan Folder");
    ASSERT_EQ(organizer.size(), 9U);
    EXPECT_EQ(statuses_of(organizer.front()),
              (std::vector<std::string>(4, "Pending")));
    EXPECT_EQ(statuses_of(organizer.back()), (std::vector<std::string>(4, "Completed")));
    EXPECT_EQ(organizer.back()[2].value("description", ""),
              "Moved 6 files (skipped 0 locked/in-use, 0 name clashes)");
    EXPECT_TRUE(step_lists(goal, "Locate Files").empty());
    for (const Json& step : organizer.back()) EXPECT_TRUE(step["exec_cmd"].is_null());
}

// "undo" after the organizer: every file back at its place byte for byte and the folders it made
// gone, except a file whose old name the user has taken again meanwhile: it stays where the
// organizer put it (with its folder), and the reply names it.
TEST_F(AgentGoalEndToEnd, UndoPutsTheOrganizedFilesBackAndNamesAFileWhoseNameIsTaken) {
    for (const char* name : {"report.pdf", "photo.jpg", "main.py", "notes.xyz"}) {
        write_file(downloads() / name, std::string("bytes of ") + name);
    }
    write_file(downloads() / "Old" / "kept.txt", "kept");
    auto expected = tree_contents(downloads());

    const std::string goal = "organize my downloads";
    EXPECT_NE(type(goal).find(kAgentsStarted), std::string::npos);
    ASSERT_TRUE(wait_for_agents(goal, {"Locate and Scan Folder"})) << Json(events).dump();
    ASSERT_EQ(read_file(downloads() / "Documents" / "report.pdf"), "bytes of report.pdf");
    write_file(downloads() / "report.pdf", "a newer report");

    const std::string reply = type("undo");

    EXPECT_NE(reply.find("Undid 'Organize Downloads Folder': rolled back what it could."),
              std::string::npos)
        << reply;
    EXPECT_NE(reply.find("\"" + (downloads() / "Documents" / "report.pdf").string() +
                         "\" stays where it is"),
              std::string::npos)
        << reply;
    expected["report.pdf"] = "a newer report";
    expected["Documents"] = std::nullopt;
    expected["Documents/report.pdf"] = "bytes of report.pdf";
    EXPECT_EQ(tree_contents(downloads()), expected);
}

TEST_F(AgentGoalEndToEnd, ToolNamesRunTheSystemCheck) {
    const std::string goal = "check node and python";
    EXPECT_NE(type(goal).find(kAgentsStarted), std::string::npos);
    const auto statuses = wait_for_agents(goal, {"Check Pre-requisites"});
    ASSERT_TRUE(statuses) << Json(events).dump();

    // The fake desktop's command shell knows no program, so the version check fails.
    const auto check = last_steps(goal, "Check Pre-requisites");
    ASSERT_TRUE(check);
    EXPECT_EQ(statuses_of(*check), (std::vector<std::string>{"Failed", "Failed"}));
    EXPECT_TRUE((*check)[0].value("description", "").starts_with(
        "Dependency not found or error occurred: "))
        << check->dump();
}

}  // namespace
}  // namespace vh::test
