// What a stop says: only what happened, by name.

#include "control/stop_wording.hpp"

#include <gtest/gtest.h>

namespace vh::control {
namespace {

RollbackReport report(std::size_t undone, std::vector<std::string> lasting = {},
                      std::vector<std::string> failed = {}) {
    RollbackReport made;
    made.undone = undone;
    made.lasting_changes = std::move(lasting);
    for (std::string& error : failed) made.failures.push_back({"undo", std::move(error)});
    return made;
}

TEST(StopWording, EachReplySaysWhatWasStoppedAndWhatStaysDone) {
    struct Case {
        const char* name;
        std::vector<StoppedTask> tasks;
        std::size_t agents;
        const char* reply;
    };
    const Case cases[] = {
        {"nothing", {}, 0, "There are no active tasks to stop."},
        {"agents only", {}, 1, "Stopped 1 agent."},
        {"all undone", {{"'Tidy'", report(3)}}, 0, "Stopped 'Tidy' and rolled back its changes."},
        {"nothing to undo",
         {{"the plan 'x'", report(0)}},
         0,
         "Stopped the plan 'x'; it had changed nothing that needs rolling back."},
        {"finished steps stay",
         {{"the plan 'x'", report(0, {"Build", "Copy"})}},
         2,
         "Stopped the plan 'x'; its finished steps were not undone: Build, Copy. Also stopped "
         "2 agents."},
        {"a move undone, a step kept",
         {{"the plan 'x'", report(1, {"Build"})}},
         0,
         "Stopped the plan 'x' and rolled back its other changes. Its finished steps were not "
         "undone: Build."},
        {"a failed undo names the file",
         {{"'Tidy'", report(2, {}, {"'a.pdf' stays where it is ('b.pdf' is taken)"})}},
         0,
         "Stopped 'Tidy' and rolled back its other changes. Could not undo everything: 'a.pdf' "
         "stays where it is ('b.pdf' is taken)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stop_reply(c.tasks, c.agents, "There are no active tasks to stop."), c.reply);
    }
}

TEST(StopWording, ListsAndLabels) {
    EXPECT_EQ(task_label("plan_ship_it", "ship it"), "the plan 'ship it'");
    EXPECT_EQ(task_label("goal_ship", "ship"), "the plan 'ship'");
    EXPECT_EQ(task_label("clean_downloads", "Clean Downloads Folder"),
              "'Clean Downloads Folder'");
    EXPECT_EQ(stopped_list({{"the plan 'x'", {}}, {"'Tidy'", {}}}, 2),
              "the plan 'x', 'Tidy' and 2 agents");
    EXPECT_EQ(stopped_list({}, 0), "");
}

TEST(StopWording, UndoSaysWhatItUndid) {
    EXPECT_EQ(undo_reply({"'Tidy'", report(4)}), "Undid 'Tidy': rolled back its changes.");
    EXPECT_EQ(undo_reply({"'Tidy'", report(1, {}, {"'a' stays where it is: denied"})}),
              "Undid 'Tidy': rolled back what it could. Could not undo everything: 'a' stays "
              "where it is: denied.");
    EXPECT_EQ(undo_reply({"the plan 'x'", report(0)}), "The plan 'x' had nothing left to undo.");
}

}  // namespace
}  // namespace vh::control
