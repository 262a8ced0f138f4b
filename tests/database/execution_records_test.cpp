// Task executions and remembered solutions.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "database/db.hpp"
#include "database/store_fixture.hpp"

namespace vh::database {
namespace {

// A fresh store, and a second plain connection to plant rows the program would never write.
class ExecutionRecords : public test::OpenStoreTest {};

TEST_F(ExecutionRecords, ExecutionsComeBackNewestFirstWithEveryField) {
    ASSERT_TRUE(db.log_task_execution("build", "cargo build", "linking", false, "linker error",
                                      1250.5, 2));
    ASSERT_TRUE(db.log_task_execution("build", "cargo build --release", "Finished", true,
                                      std::nullopt, 80.0, 0));
    ASSERT_TRUE(db.log_task_execution("open", "code .", "", true, std::nullopt, 0.25, 1));

    const auto all = db.get_recent_task_executions(10);
    ASSERT_TRUE(all) << all.error();
    ASSERT_EQ(all->size(), 3u);
    EXPECT_EQ((*all)[0].command, "code .");
    EXPECT_EQ((*all)[1].command, "cargo build --release");

    const TaskExecution& failed = (*all)[2];
    EXPECT_EQ(failed.task_name, "build");
    EXPECT_EQ(failed.command, "cargo build");
    EXPECT_EQ(failed.output, "linking");
    EXPECT_FALSE(failed.success);
    EXPECT_EQ(failed.error_msg, "linker error");
    EXPECT_DOUBLE_EQ(failed.duration_ms, 1250.5);
    EXPECT_EQ(failed.retries, 2);
    EXPECT_FALSE(failed.timestamp.empty());
    EXPECT_GT((*all)[0].id, (*all)[1].id);
    EXPECT_TRUE((*all)[1].success);
    EXPECT_EQ((*all)[1].error_msg, std::nullopt);

    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM task_executions WHERE error_msg IS NULL"), "2");
    EXPECT_EQ(raw.scalar("SELECT success FROM task_executions WHERE command = 'code .'"), "1");
    EXPECT_EQ(db.get_recent_task_executions(2).value().size(), 2u);
    EXPECT_EQ(db.get_recent_task_executions(2).value()[1].command, "cargo build --release");
    EXPECT_TRUE(db.get_recent_task_executions(0).value().empty());
}

// Only duration_ms and retries have a fallback; any other unreadable column fails the call.
TEST_F(ExecutionRecords, OnlyDurationAndRetriesReadLeniently) {
    struct Case {
        const char* values;  // task_name, command, output, success, error_msg, timestamp,
                             // duration_ms, retries
        const char* error;   // empty when the row reads
        double duration_ms;
        int retries;
    };
    const Case cases[] = {
        {"'t', 'c', 'o', 1, NULL, '2024-05-01 10:00:00', NULL, NULL", "", 0.0, 0},
        {"'t', 'c', 'o', 1, NULL, '2024-05-01 10:00:00', 'slow', 'many'", "", 0.0, 0},
        {"'t', 'c', 'o', 1, NULL, '2024-05-01 10:00:00', 7, 2.5", "", 7.0, 0},
        {"'t', 'c', 'o', 1, NULL, '2024-05-01 10:00:00', 1.5, 5000000000", "", 1.5, 0},
        {"'t', 'c', 'o', 'yes', NULL, '2024-05-01 10:00:00', 1.0, 1",
         "column success: expected integer, found text", 0.0, 0},
        {"'t', 'c', 'o', 0, x'2a', '2024-05-01 10:00:00', 1.0, 1",
         "column error_msg: expected text, found blob", 0.0, 0},
        {"'t', 'c', 'o', 0, 'e', NULL, 1.0, 1", "column timestamp: expected text, found NULL", 0.0,
         0},
        {"'t', 'c', x'00ff', 0, 'e', '2024-05-01 10:00:00', 1.0, 1",
         "column output: expected text, found blob", 0.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values);
        raw.exec("DELETE FROM task_executions");
        raw.exec(std::string("INSERT INTO task_executions (task_name, command, output, success, "
                              "error_msg, timestamp, duration_ms, retries) VALUES (") +
                  c.values + ")");
        const auto rows = db.get_recent_task_executions(5);
        if (*c.error != '\0') {
            ASSERT_FALSE(rows);
            EXPECT_EQ(rows.error(), c.error);
            continue;
        }
        ASSERT_TRUE(rows) << rows.error();
        ASSERT_EQ(rows->size(), 1u);
        EXPECT_DOUBLE_EQ((*rows)[0].duration_ms, c.duration_ms);
        EXPECT_EQ((*rows)[0].retries, c.retries);
    }
}

TEST_F(ExecutionRecords, SuccessIsAnyNonZeroInteger) {
    raw.exec(
        "INSERT INTO task_executions (task_name, command, output, success) VALUES "
        "('t', 'zero', '', 0), ('t', 'one', '', 1), ('t', 'two', '', 2)");
    const auto rows = db.get_recent_task_executions(5);
    ASSERT_TRUE(rows) << rows.error();
    ASSERT_EQ(rows->size(), 3u);
    EXPECT_TRUE((*rows)[0].success);
    EXPECT_TRUE((*rows)[1].success);
    EXPECT_FALSE((*rows)[2].success);
}

TEST_F(ExecutionRecords, SolutionsComeBackNewestFirst) {
    ASSERT_TRUE(db.add_solution("linker", "install lld", "cargo build"));
    ASSERT_TRUE(db.add_solution("", "clean first", "make clean && make"));

    const auto solutions = db.get_solutions();
    ASSERT_TRUE(solutions) << solutions.error();
    ASSERT_EQ(solutions->size(), 2u);
    EXPECT_EQ((*solutions)[0].error_pattern, "");
    EXPECT_EQ((*solutions)[0].build_command, "make clean && make");
    const SolutionEntry& first = (*solutions)[1];
    EXPECT_EQ(first.error_pattern, "linker");
    EXPECT_EQ(first.solution_details, "install lld");
    EXPECT_EQ(first.build_command, "cargo build");
    EXPECT_FALSE(first.resolved_at.empty());
    EXPECT_LT(first.id, (*solutions)[0].id);
}

TEST_F(ExecutionRecords, StatementErrorsAreReturned) {
    raw.exec("DROP TABLE task_executions");
    raw.exec("DROP TABLE solutions");
    EXPECT_FALSE(db.log_task_execution("t", "c", "o", true, std::nullopt, 0.0, 0));
    EXPECT_FALSE(db.get_recent_task_executions(1));
    EXPECT_FALSE(db.add_solution("p", "d", "c"));
    EXPECT_FALSE(db.get_solutions());
}

}  // namespace
}  // namespace vh::database
