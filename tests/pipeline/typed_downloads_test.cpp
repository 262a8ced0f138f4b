// Typed requests about the Downloads folder through the command pipeline, the program's intent
// engine and the program's agent swarm, on a Downloads folder of real files: only a request to
// sort it moves anything, and its moves are a task whose rollback puts every file back.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "agents/agent_framework.hpp"
#include "agents/agent_services.hpp"
#include "agents/automation_agent.hpp"
#include "control/task_cancellation.hpp"
#include "intelligence/intelligence_core.hpp"
#include "pipeline/pipeline_fixture.hpp"
#include "support/temp_dir.hpp"

namespace vh::pipeline {
namespace {

namespace fs = std::filesystem;
using action_bus::ActionResponse;
using action_bus::ActionType;
using agents::automation_agent::kOrganizerTaskId;
using Tree = std::map<std::string, std::optional<std::string>>;

// The program's swarm, recording the report of every run it has finished.
class RecordingSwarm final : public agents::AgentFramework {
public:
    explicit RecordingSwarm(agents::AgentServices services) : swarm_(std::move(services)) {}

    std::string execute_agent_goal(const shell::AppHandle& app, const std::string& goal,
                                   const database::SharedDatabase& db) override {
        std::string lines = swarm_.execute_agent_goal(app, goal, db);
        reports.record(lines);
        return lines;
    }
    std::size_t stop_all_agents() override { return swarm_.stop_all_agents(); }

    voice::CallRecorder<std::string> reports;

private:
    agents::ProgramAgentFramework swarm_;
};

class TypedDownloads : public test::PipelineTest {
protected:
    TypedDownloads() {
        app.fakes.env->set("HOME", home.path().string());
        state.services->resolver = std::make_shared<intelligence::IntelligenceCore>(
            db, conversation, nullptr, snapshots);
        bus->register_handler(ActionType::GroqReasoning,
                              action_bus::test::answering(ActionResponse::succeeded("model")));
        swarm = std::make_shared<RecordingSwarm>(
            agents::make_agent_services(app.fakes.platform(), models, fakes.tasks));
        state.services->agents = swarm;
        for (const auto& [name, bytes] : kFiles) test::write_file(downloads() / name, bytes);
        test::write_file(downloads() / "Images" / "kept.png", "kept");
    }

    fs::path downloads() const { return home / "Downloads"; }

    // Types the text and waits for the swarm it starts; the swarm's report.
    std::string type(const std::string& text) {
        const std::size_t finished = swarm->reports.count() + 1;
        EXPECT_EQ(run(text).reply, kAgentStartedReply) << text;
        EXPECT_TRUE(test::wait_for_calls(swarm->reports, finished)) << text;
        return swarm->reports.last().value_or("");
    }

    const std::map<std::string, std::string> kFiles = {
        {"a.pdf", "pdf bytes"}, {"b.png", "png bytes"}, {"c.py", "print(1)"}, {"d.xyz", "other"}};
    test::TempDir home;
    std::shared_ptr<RecordingSwarm> swarm;
};

TEST_F(TypedDownloads, QuestionsAndOtherGoalsMoveNothing) {
    const Tree before = test::tree_contents(downloads());
    const struct {
        std::string text;
        std::string first_line;
    } cases[] = {
        {"compare python operating system designs", "ResearchAgent: Research completed"},
        {"how do I organize my downloads", "FileAgent: Scanned Downloads folder containing 4"},
        {"what about my downloads folder", "FileAgent: Scanned Downloads folder containing 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string report = type(c.text);
        EXPECT_TRUE(report.starts_with(c.first_line)) << report;
        EXPECT_EQ(report.find("AutomationAgent"), std::string::npos) << report;
        EXPECT_EQ(test::tree_contents(downloads()), before);
    }
    EXPECT_FALSE(fakes.tasks->get_task_status(kOrganizerTaskId));
}

TEST_F(TypedDownloads, ARequestToSortTheDownloadsSortsThemAndItsUndoPutsEveryFileBack) {
    const Tree before = test::tree_contents(downloads());
    for (const char* text :
         {"organize my downloads", "clean up downloads", "sort my downloads folder"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(type(text), "AutomationAgent: Folder organized successfully! Sorted 4 files in " +
                                  downloads().string() + ".");
        EXPECT_EQ(test::read_file(downloads() / "Documents/a.pdf"), "pdf bytes");
        EXPECT_EQ(test::read_file(downloads() / "Images/b.png"), "png bytes");
        EXPECT_EQ(test::read_file(downloads() / "Code/c.py"), "print(1)");
        EXPECT_EQ(test::read_file(downloads() / "Other/d.xyz"), "other");
        EXPECT_EQ(fakes.tasks->get_task_status(kOrganizerTaskId), control::TaskStatus::Completed);

        ASSERT_TRUE(control::rollback_task(*fakes.tasks, kOrganizerTaskId));
        EXPECT_EQ(test::tree_contents(downloads()), before);
    }
}

}  // namespace
}  // namespace vh::pipeline
