// The scenario program's checks one by one: the fixture's five resolutions, the pure check
// texts, the history scenario over tables of stored rows, and poisoned locks.

#include "parley/scenarios.hpp"

#include <stdexcept>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_state.hpp"
#include "intelligence/execution_history.hpp"
#include "platform/fake/fake_platform.hpp"
#include "support/diag_capture.hpp"
#include "support/temp_dir.hpp"

namespace vh::parley {
namespace {

using conversation_context::ConversationContext;

TEST(ParleyResolution, TheFixtureResolvesEachPhraseAndPrintsItInOrder) {
    Guarded<ConversationContext> conversation;
    test::DiagCapture capture;
    const Outcome outcome = resolve_references(conversation);
    EXPECT_TRUE(std::holds_alternative<Passed>(outcome));
    EXPECT_EQ(capture.out_lines(),
              (std::vector<std::string>{
                  "",
                  "[1] Testing Conversational Context Reference Resolution...",
                  "  'summarize it' resolved to: 'summarize chrome.exe'",
                  "  'open that' resolved to: 'open https://example.com/notes'",
                  "  'view last file' resolved to: 'view task.md'",  // last file beats current
                  "  'open previous one' resolved to: 'open mod.rs'",
                  "  'delete them' resolved to: 'delete code lines'",
              }));
    EXPECT_TRUE(capture.err_lines().empty());
    // Whatever the context held before, the fixture replaced it.
    const auto locked = conversation.lock();
    ASSERT_TRUE(locked);
    EXPECT_EQ((**locked).last_url, std::string(kFixtureAddress));
}

TEST(ParleyResolution, APoisonedConversationLockFailsBeforeAnyResolution) {
    Guarded<ConversationContext> conversation;
    conversation.poison_for_test();
    test::DiagCapture capture;
    const Outcome outcome = resolve_references(conversation);
    ASSERT_TRUE(std::holds_alternative<CheckFailed>(outcome));
    EXPECT_EQ(std::get<CheckFailed>(outcome).text,
              "Failed to lock the conversation context: poisoned lock: another task failed "
              "inside");
    EXPECT_EQ(capture.out_lines(),
              (std::vector<std::string>{
                  "", "[1] Testing Conversational Context Reference Resolution..."}));
    EXPECT_EQ(report(outcome), 101);
    EXPECT_EQ(capture.err_lines().size(), 1u);
}

TEST(ParleyResolution, EachCheckNamesWhatTheResultLacked) {
    struct Case {
        const char* phrase;
        const char* result;
        std::optional<std::string> failure;
    };
    const Case cases[] = {
        {"summarize it", "summarize chrome.exe", std::nullopt},
        {"summarize it", "summarize it", R"(assertion failed: res_it.contains("chrome.exe"))"},
        {"open that", "open task.md",
         R"(assertion failed: res_that.contains("https://example.com/notes"))"},
        {"view last file", "view lib.rs", std::nullopt},
        {"view last file", "view task.md", std::nullopt},
        {"view last file", "view mod.rs",
         R"(assertion failed: res_last.contains("lib.rs") || res_last.contains("task.md"))"},
        {"open previous one", "open", R"(assertion failed: res_prev.contains("mod.rs"))"},
        {"delete them", "delete them", R"(assertion failed: res_them.contains("code lines"))"},
        {"delete them", "delete code lines", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resolution_failure(c.phrase, c.result), c.failure) << c.phrase << c.result;
    }
}

TEST(ParleyHistory, TheDurationCheckFailsOnlyBelowZeroAndOnNaN) {
    const std::string failure = "assertion failed: last_exec.duration_ms >= 0.0";
    EXPECT_EQ(duration_failure(0.0), std::nullopt);
    EXPECT_EQ(duration_failure(1042.0), std::nullopt);
    EXPECT_EQ(duration_failure(-1.0), failure);
    EXPECT_EQ(duration_failure(std::numeric_limits<double>::quiet_NaN()), failure);
}

// A store of its own in a temporary folder.
struct StoreFixture {
    test::TempDir folder;
    platform::fake::FakePlatform fakes = platform::fake::make_fake_platform();
    database::SharedDatabase store;

    StoreFixture() {
        fakes.env->set("LOCALAPPDATA", folder.path().string());
        auto opened = app_state::open_store((folder / "history.db").string(), fakes.platform());
        if (!opened) throw std::runtime_error(opened.error());
        store = std::move(*opened);
    }

    void log(const char* task, double duration_ms, bool success, int retries) {
        auto locked = store->lock();
        ASSERT_TRUE(locked);
        ASSERT_TRUE(intelligence::execution_history::log_command(
            **locked, task, R"(DesktopControl({"app_name": "notepad"}))", "done", success,
            std::nullopt, duration_ms, retries));
    }
};

TEST(ParleyHistory, TheNewestRowIsPrintedAndChecked) {
    struct Row {
        const char* task;
        double duration_ms;
        bool success;
        int retries;
    };
    struct Case {
        std::vector<Row> rows;  // oldest first
        std::string line;       // "" when no line 15 is printed
        int code;
        std::string err;
    };
    const std::string prefix =
        "  Last execution: task_name='launch_app', "
        "command='DesktopControl({\"app_name\": \"notepad\"})', ";
    const Case cases[] = {
        {{{"launch_app", 1042.0, true, 0}},
         prefix + "success=true, duration_ms=1042, retries=0", 0, ""},
        {{{"older", 5.0, true, 0}, {"launch_app", 0.0, false, 3}},
         prefix + "success=false, duration_ms=0, retries=3", 0, ""},
        {{{"launch_app", 1e16, true, 0}},
         prefix + "success=true, duration_ms=10000000000000000, retries=0", 0, ""},
        {{{"launch_app", -1.0, true, 0}},
         prefix + "success=true, duration_ms=-1, retries=0", 101,
         "assertion failed: last_exec.duration_ms >= 0.0"},
        {{}, "", 101, "Execution history should not be empty"},
    };
    for (const Case& c : cases) {
        StoreFixture f;
        for (const Row& row : c.rows) f.log(row.task, row.duration_ms, row.success, row.retries);
        test::DiagCapture capture;
        const int code = report(check_execution_memory(*f.store));
        std::vector<std::string> expected{"", "[3] Testing Task Execution Memory database records..."};
        if (!c.line.empty()) expected.push_back(c.line);
        EXPECT_EQ(capture.out_lines(), expected);
        EXPECT_EQ(code, c.code) << c.line;
        EXPECT_EQ(capture.err_lines(),
                  c.err.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.err});
    }
}

TEST(ParleyHistory, AnUnreadableHistoryIsAnErrorOfItsOwnAndAPoisonedLockAFailedCheck) {
    StoreFixture f;
    ASSERT_TRUE((*f.store->lock())->execute("DROP TABLE task_executions"));
    {
        test::DiagCapture capture;
        const Outcome outcome = check_execution_memory(*f.store);
        ASSERT_TRUE(std::holds_alternative<HistoryError>(outcome));
        EXPECT_EQ(report(outcome), 1);
        EXPECT_EQ(capture.err_lines(),
                  (std::vector<std::string>{R"(Error: "no such table: task_executions")"}));
        EXPECT_EQ(capture.out_lines().size(), 2u);  // nothing after the heading
    }
    f.store->poison_for_test();
    test::DiagCapture capture;
    EXPECT_EQ(report(check_execution_memory(*f.store)), 101);
    EXPECT_EQ(capture.err_lines(),
              (std::vector<std::string>{
                  "Failed to lock the test database: poisoned lock: another task failed inside"}));
}

}  // namespace
}  // namespace vh::parley
