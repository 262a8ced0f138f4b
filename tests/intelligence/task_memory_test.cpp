// Execution history, remembered solutions and the recall of build fixes.

#include "intelligence/task_memory.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "intelligence/execution_history.hpp"
#include "intelligence/solution_database.hpp"
#include "database/store_fixture.hpp"

namespace vh::intelligence {
namespace {

constexpr const char* kNoMatch =
    "I couldn't find a recorded solution or matching command execution history in my logs.";

struct Execution {
    bool success;
    std::string command;
    std::string output;
    std::optional<std::string> error_msg;
    std::string task_name = "build";
};

struct Solution {
    std::string error_pattern;
    std::string solution_details;
    std::string build_command;
};

// Stores the executions and then the solutions, each list oldest first.
void plant(database::Database& db, const std::vector<Execution>& executions,
           const std::vector<Solution>& solutions = {}) {
    for (const auto& e : executions) {
        const std::optional<std::string_view> error =
            e.error_msg ? std::optional<std::string_view>(*e.error_msg) : std::nullopt;
        const auto logged = execution_history::log_command(db, e.task_name, e.command, e.output,
                                                           e.success, error, 10.0, 0);
        if (!logged) throw std::runtime_error(logged.error());
    }
    for (const auto& s : solutions) {
        const auto saved = solution_database::save_solution(db, s.error_pattern,
                                                            s.solution_details, s.build_command);
        if (!saved) throw std::runtime_error(saved.error());
    }
}

std::vector<Execution> unrelated(int count) {
    return std::vector<Execution>(static_cast<std::size_t>(count),
                                  Execution{true, "ls -la", "total 0", std::nullopt, "list"});
}

template <class T>
std::vector<T> joined(std::vector<T> first, const std::vector<T>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST(ExecutionHistory, LogsAndReadsBackNewestFirst) {
    test::TestStore store;
    auto db = store.open();
    ASSERT_TRUE(execution_history::log_command(db, "step 1", "make", "ok", true, std::nullopt,
                                               12.5, 0));
    ASSERT_TRUE(execution_history::log_command(db, "step 2", "make test", "1 failed", false,
                                               "exit code 2", 300.0, 3));

    const auto history = execution_history::get_history(db, 10);
    ASSERT_TRUE(history) << history.error();
    ASSERT_EQ(history->size(), 2u);
    const auto& newest = (*history)[0];
    EXPECT_EQ(newest.task_name, "step 2");
    EXPECT_EQ(newest.command, "make test");
    EXPECT_EQ(newest.output, "1 failed");
    EXPECT_FALSE(newest.success);
    EXPECT_EQ(newest.error_msg, "exit code 2");
    EXPECT_DOUBLE_EQ(newest.duration_ms, 300.0);
    EXPECT_EQ(newest.retries, 3);
    EXPECT_EQ((*history)[1].error_msg, std::nullopt);
    EXPECT_EQ(execution_history::get_history(db, 1).value().size(), 1u);
}

TEST(SolutionDatabase, SavesAndListsNewestFirst) {
    test::TestStore store;
    auto db = store.open();
    plant(db, {}, {{"linker", "install lld", "cargo build"}, {"oom", "more swap", "make"}});
    const auto solutions = solution_database::get_solutions(db);
    ASSERT_TRUE(solutions) << solutions.error();
    ASSERT_EQ(solutions->size(), 2u);
    EXPECT_EQ((*solutions)[0].error_pattern, "oom");
    EXPECT_EQ((*solutions)[1].error_pattern, "linker");
    EXPECT_EQ((*solutions)[1].solution_details, "install lld");
    EXPECT_EQ((*solutions)[1].build_command, "cargo build");
}

TEST(SolutionDatabase, FindSolutionMatchesStoredPatternsInTheErrorText) {
    struct Case {
        const char* name;
        std::vector<Solution> solutions;  // oldest first
        const char* error_text;
        std::optional<std::string> answer;
    };
    const Case cases[] = {
        {"two patterns occur: the newer wins",
         {{"linker", "install lld", "cargo build"}, {"error", "read the log", "make"}},
         "linker error in main",
         "I recall how you solved this before:\n- Command: make\n- Fix Details: read the log"},
        {"an empty pattern matches nothing",
         {{"", "restart it", "systemctl restart x"}},
         "whatever went wrong",
         std::nullopt},
        {"a blank pattern matches nothing, and an older real one still can",
         {{"went wrong", "look closer", "make"}, {" \t\u00A0", "restart it", "systemctl"}},
         "whatever went wrong",
         "I recall how you solved this before:\n- Command: make\n- Fix Details: look closer"},
        {"case is ignored on both sides",
         {{"LINKER Error", "install lld", "cargo build"}},
         "a Linker ERROR here",
         "I recall how you solved this before:\n- Command: cargo build\n"
         "- Fix Details: install lld"},
        {"the pattern must occur in the text, not the reverse",
         {{"linker error", "install lld", "cargo build"}},
         "linker",
         std::nullopt},
        {"no match", {{"oom", "more swap", "make"}}, "linker error", std::nullopt},
        {"no solutions", {}, "linker error", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestStore store;
        auto db = store.open();
            plant(db, {}, c.solutions);
        const auto found = solution_database::find_solution(db, c.error_text);
        ASSERT_TRUE(found) << found.error();
        EXPECT_EQ(*found, c.answer);
    }
}

TEST(TaskMemory, RecallBuildFixAnswers) {
    const std::vector<Execution> linker_history = {
        {false, "cargo build", "", "linker error"},
        {true, "cargo build --release", "Finished", std::nullopt},
    };
    const std::string linker_sequence =
        "I found an execution sequence:\n- Encountered Failure: 'cargo build'\n"
        "  Error details: linker error\n"
        "- Subsequently Succeeded with command: 'cargo build --release'\n  Output: Finished";

    struct Case {
        const char* name;
        std::vector<Execution> executions;  // oldest first
        std::vector<Solution> solutions;
        const char* query;
        std::string answer;
    };
    const Case cases[] = {
        {"a failure, then a success; trailing question marks dropped", linker_history, {},
         "cargo build???", linker_sequence},
        {"a failure without error message reports its output",
         {{false, "cargo build", "undefined symbol", std::nullopt}},
         {},
         "cargo build",
         "I found a record of a failed build command:\n- Command: 'cargo build'\n"
         "  Error details: undefined symbol"},
        {"success and failure are chosen independently",
         {{true, "cargo build", "ok", std::nullopt}, {false, "cargo build", "", "x"}},
         {},
         "cargo build",
         "I found an execution sequence:\n- Encountered Failure: 'cargo build'\n"
         "  Error details: x\n- Subsequently Succeeded with command: 'cargo build'\n  Output: ok"},
        {"the newest matching failure and success are reported",
         {{false, "cargo build", "", "old error"},
          {true, "cargo build", "old output", std::nullopt},
          {false, "cargo build", "", "new error"},
          {true, "cargo build", "new output", std::nullopt}},
         {},
         "cargo build",
         "I found an execution sequence:\n- Encountered Failure: 'cargo build'\n"
         "  Error details: new error\n- Subsequently Succeeded with command: 'cargo build'\n"
         "  Output: new output"},
        {"successes only", {{true, "cargo build", "Finished", std::nullopt}}, {}, "cargo",
         kNoMatch},
        {"executions older than the newest 50 are not searched",
         joined({{false, "cargo build", "", "linker error"}}, unrelated(50)),
         {},
         "cargo",
         kNoMatch},
        {"the 50th newest execution is still searched",
         joined({{false, "cargo build", "", "linker error"}}, unrelated(49)),
         {},
         "cargo",
         "I found a record of a failed build command:\n- Command: 'cargo build'\n"
         "  Error details: linker error"},
        {"a stored solution comes before the history", linker_history,
         {{"linker", "install lld and retry", "cargo build --release"}},
         "Linker error in cargo build",
         "I recall how you solved this before:\n- Command: cargo build --release\n"
         "- Fix Details: install lld and retry"},
        {"the empty query matches every execution",
         {{false, "make", "", "boom"}, {true, "make", "done", std::nullopt}},
         {{"linker", "install lld", "cargo build"}},
         "??",
         "I found an execution sequence:\n- Encountered Failure: 'make'\n  Error details: boom\n"
         "- Subsequently Succeeded with command: 'make'\n  Output: done"},
        {"a solution with an empty pattern is passed over for the history", linker_history,
         {{"", "clean first", "make clean"}},
         "  ?? ",
         linker_sequence},
        {"matching looks at task names and outputs, case ignored",
         {{false, "./run.sh", "", "exit 1", "Deploy Site"},
          {true, "./run2.sh", "DEPLOY SITE done", std::nullopt, "other"}},
         {},
         "deploy site?",
         "I found an execution sequence:\n- Encountered Failure: './run.sh'\n"
         "  Error details: exit 1\n- Subsequently Succeeded with command: './run2.sh'\n"
         "  Output: DEPLOY SITE done"},
        {"inner question marks stay", linker_history, {}, "cargo? build?", kNoMatch},
        {"blanks before the question marks stay", {{false, "cargo build", "", "x"}}, {},
         "  cargo build ?", kNoMatch},
        {"the query must occur in a field, not the reverse", linker_history, {},
         "cargo build --release --locked", kNoMatch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestStore store;
        auto db = store.open();
            plant(db, c.executions, c.solutions);
        const auto answer = task_memory::recall_build_fix(db, c.query);
        ASSERT_TRUE(answer) << answer.error();
        EXPECT_EQ(*answer, c.answer);
    }
}

TEST(TaskMemory, DatabaseErrorsEndTheRecall) {
    struct Case {
        const char* dropped;
        const char* query;
    };
    // With no solutions table the first query fails; with no executions table the second does.
    const Case cases[] = {{"solutions", "cargo"}, {"task_executions", "cargo"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dropped);
        test::TestStore store;
        auto db = store.open();
        store.raw().exec(std::string("DROP TABLE ") + c.dropped);
        const auto answer = task_memory::recall_build_fix(db, c.query);
        ASSERT_FALSE(answer);
        EXPECT_FALSE(answer.error().empty());
    }
}

}  // namespace
}  // namespace vh::intelligence
