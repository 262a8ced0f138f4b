#include "pipeline/user_turn.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pipeline/pipeline_fixture.hpp"
#include "pipeline/typed_entry.hpp"
#include "support/diag_capture.hpp"

namespace vh::pipeline {
namespace {

using action_bus::ActionResponse;
using action_bus::ActionType;

constexpr const char* kNotSaved = "The typed command was not saved in the conversation: ";

class UserTurnTest : public test::ManagedPipelineTest {
protected:
    UserTurnTest() {
        resolved = test::launch({{"app_name", "notepad"}});
        answer_with(ActionType::DesktopControl,
                    ActionResponse::succeeded("Successfully launched notepad"));
    }

    // The "Intent" error entries of the developer log.
    std::vector<std::string> logged_errors() {
        std::vector<std::string> messages;
        for (const auto& entry : emitted("dev-log")) {
            if (entry.payload["tab"] == "Intent" && entry.payload["level"] == "error") {
                messages.push_back(entry.payload["message"].get<std::string>());
            }
        }
        return messages;
    }
};

TEST_F(UserTurnTest, ATurnTheStoreRefusesIsReportedAndTheCommandStillRuns) {
    raw.exec(
        "CREATE TRIGGER refuse_user BEFORE INSERT ON conversations WHEN NEW.sender = 'User' "
        "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END");
    test::DiagCapture turn_lines;
    EXPECT_EQ(process_intent("open notepad", *shared, managed->handle()),
              "[neutral/assistant] Successfully launched notepad");

    const auto errors = logged_errors();
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_TRUE(errors[0].starts_with(kNotSaved)) << errors[0];
    EXPECT_NE(errors[0].find("the disk is full"), std::string::npos) << errors[0];
    const auto err = turn_lines.err_lines();
    EXPECT_EQ(std::count(err.begin(), err.end(), "Pipeline: " + errors[0]), 1) << errors[0];
}

TEST_F(UserTurnTest, APoisonedStoreIsReportedAndASavedTurnSaysNothing) {
    test::DiagCapture turn_lines;
    save_user_turn(managed->handle(), *shared, "first");
    EXPECT_TRUE(logged_errors().empty());
    EXPECT_EQ(raw.rows("SELECT message FROM conversations WHERE sender = 'User'"),
              (test::Rows{{"first"}}));

    shared->db->poison_for_test();
    save_user_turn(managed->handle(), *shared, "second");
    EXPECT_EQ(logged_errors(),
              std::vector<std::string>{std::string(kNotSaved) + kPoisonedLockText});
    EXPECT_EQ(turn_lines.err_lines(),
              std::vector<std::string>{std::string("Pipeline: ") + kNotSaved + kPoisonedLockText});
}

}  // namespace
}  // namespace vh::pipeline
