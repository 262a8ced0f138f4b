#include "ipc/dispatch.hpp"

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>

#include <gtest/gtest.h>

#include "ipc/ipc_test_app.hpp"
#include "support/diag_capture.hpp"
#include "support/fake_speech.hpp"

namespace vh::ipc {
namespace {

using test::CallOutcome;
using test::IpcTestApp;

constexpr const char* kPlaceholderSnapshot =
    R"({"active_window":{"hwnd":0,"title":"unknown","process_name":"unknown"},)"
    R"("browser":{"is_browser":false,"browser_name":null,"url":null,"title":null},)"
    R"("clipboard":{"clipboard_text":null,"selected_text":null},)"
    R"("file":{"active_folder":null,"active_file":null},)"
    R"("app":{"category":"Other","process_name":"unknown"}})";

// The answer as one text: the compact value, or "error: <text>"; "no answer" when none came.
std::string answer_text(const CallOutcome& outcome) {
    if (!outcome.answer) return "no answer";
    if (!*outcome.answer) return "error: " + outcome.answer->error();
    return dump_compact(**outcome.answer);
}

class IpcDispatch : public ::testing::Test {
protected:
    vh::test::FakeSpeech speech_;
    vh::test::DiagCapture diag_;
    IpcTestApp app_;
    CommandRegistry registry_ = make_command_registry();
};

TEST_F(IpcDispatch, TheBoundBodiesAnswerAndPrintAsGiven) {
    struct Case {
        const char* name;
        const char* args;
        std::string answer;
        std::vector<std::string> out;
        int stops;
    };
    const Case cases[] = {
        {"toggle_ocr", "{}",
         R"(error: command "toggle_ocr": missing argument "enabled")", {}, 0},
        {"toggle_ocr", R"({"enabled":"yes"})",
         R"(error: command "toggle_ocr": argument "enabled" must be boolean, got string)", {}, 0},
        {"toggle_ocr", R"({"enabled":null})",
         R"(error: command "toggle_ocr": argument "enabled" must be boolean, got null)", {}, 0},
        {"toggle_ocr", R"({"enabled":false})", "null",
         {"Toggling screen OCR context monitor = false"}, 0},
        {"toggle_ocr", R"({"enabled":true,"extra":1})", "null",
         {"Toggling screen OCR context monitor = true"}, 0},
        {"js_console_log", R"({"message":""})", "null", {"[JS LOG] "}, 0},
        // A page's line break cannot start a second console line.
        {"js_console_log", R"({"message":"a\nb"})", "null", {R"([JS LOG] a\nb)"}, 0},
        {"js_console_log", R"({"message":"{\"id\":1,\"ok\":true}"})", "null",
         {R"([JS LOG] {"id":1,"ok":true})"}, 0},
        {"js_console_log", R"({"message":5})",
         R"(error: command "js_console_log": argument "message" must be string, got number)", {},
         0},
        {"js_console_log", "[]",
         R"(error: command "js_console_log": missing argument "message")", {}, 0},
        {"stop_speech", R"({"x":1})", "null", {"Manual stop speech invoked."}, 1},
        {"capture_environment_context", "{}", kPlaceholderSnapshot, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.args);
        diag_.clear();
        const int purges_before = speech_.purges();
        const auto outcome = app_.call(registry_, c.name, Json::parse(c.args));
        EXPECT_TRUE(outcome.handled);
        EXPECT_EQ(answer_text(outcome), c.answer);
        EXPECT_EQ(diag_.out_lines(), c.out);
        EXPECT_TRUE(diag_.err_lines().empty());
        EXPECT_EQ(speech_.purges() - purges_before, c.stops);
    }
}

TEST_F(IpcDispatch, UnknownAndUnboundNamesAreNotHandled) {
    for (const char* name : {"Stop_speech", "stop_speech ", ""}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(app_.call(registry_, name, Json::object()).handled);
    }
    EXPECT_TRUE(diag_.out_lines().empty());
    EXPECT_EQ(speech_.purges(), 0);
}

TEST_F(IpcDispatch, ResultsKeepRecordOrderAndMapOrder) {
    CommandRegistry registry;
    ASSERT_TRUE(registry.bind("check_dependencies", CommandKind::Sync,
                              [](const CommandCall&) -> Result<OrderedJson> {
                                  return Json{{"b", 1}, {"a", 2}};
                              }));
    ASSERT_TRUE(registry.bind("get_window_label", CommandKind::Sync,
                              [](const CommandCall&) -> Result<OrderedJson> {
                                  return OrderedJson{{"b", 1}, {"a", 2}};
                              }));
    ASSERT_TRUE(registry.bind("show_command_center", CommandKind::Async,
                              [](const CommandCall&) -> Result<OrderedJson> {
                                  return err("no command center");
                              }));
    EXPECT_EQ(answer_text(app_.call(registry, "check_dependencies", {})), R"({"a":2,"b":1})");
    EXPECT_EQ(answer_text(app_.call(registry, "get_window_label", {})), R"({"b":1,"a":2})");
    EXPECT_EQ(answer_text(app_.call(registry, "show_command_center", {})),
              "error: no command center");
}

TEST_F(IpcDispatch, AThrowingBodyRejectsAndTheNextCallStillWorks) {
    struct Case {
        const char* name;
        CommandKind kind;
    };
    const Case cases[] = {{"check_dependencies", CommandKind::Sync},
                          {"download_dependencies", CommandKind::Async}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandRegistry registry;
        std::atomic<int> calls{0};
        ASSERT_TRUE(registry.bind(c.name, c.kind, [&](const CommandCall&) -> Result<OrderedJson> {
            if (calls.fetch_add(1) == 0) throw std::runtime_error("boom");
            return OrderedJson("fine");
        }));
        EXPECT_EQ(answer_text(app_.call(registry, c.name, {})), "error: task failed: boom");
        EXPECT_EQ(answer_text(app_.call(registry, c.name, {})), R"("fine")");
    }
}

TEST_F(IpcDispatch, ReadingAnArgumentTheTableDoesNotGiveFailsTheCall) {
    CommandRegistry registry;
    ASSERT_TRUE(registry.bind("stop_speech", CommandKind::Sync, [](const CommandCall& call) {
        return Result<OrderedJson>(OrderedJson(call.text("message")));
    }));
    EXPECT_EQ(answer_text(app_.call(registry, "stop_speech", {{"message", "x"}})),
              "error: task failed: command \"stop_speech\" is not given string argument "
              "\"message\"");
}

TEST(IpcDispatchShellArguments, WithoutManagedStateAStateCommandIsRejected) {
    vh::test::DiagCapture diag;
    IpcTestApp app(/*manage_state=*/false);
    CommandRegistry registry;
    std::atomic<int> runs{0};
    ASSERT_TRUE(registry.bind("load_settings", CommandKind::Sync, [&](const CommandCall&) {
        ++runs;
        return Result<OrderedJson>(nothing());
    }));
    EXPECT_EQ(answer_text(app.call(registry, "load_settings", {})),
              R"(error: command "load_settings": application state is not managed)");
    EXPECT_EQ(answer_text(app.call(make_command_registry(), "run_desktop_action",
                                   {{"action", "Click"}, {"args", nullptr}})),
              R"(error: command "run_desktop_action": application state is not managed)");
    EXPECT_EQ(runs.load(), 0);
    EXPECT_TRUE(app.emits().empty());
}

TEST(IpcDispatchShellArguments, AWindowCommandNeedsTheCallersWindow) {
    IpcTestApp app;
    CommandRegistry registry;
    ASSERT_TRUE(registry.bind("get_window_label", CommandKind::Sync, [](const CommandCall& call) {
        return Result<OrderedJson>(OrderedJson(call.window().label()));
    }));
    EXPECT_EQ(answer_text(app.call(registry, "get_window_label", {})), R"("main")");
    const char* gone =
        R"(error: command "get_window_label": the calling webview is not inside a window)";
    EXPECT_EQ(answer_text(app.call(registry, "get_window_label", {}, "ghost")), gone);

    auto main = app.handle().get_window("main");
    ASSERT_TRUE(main);
    ASSERT_TRUE(main->close());
    EXPECT_EQ(answer_text(app.call(registry, "get_window_label", {})), gone);
}

// Waits (5 s at most) for a future; false when it timed out.
template <class T>
bool arrives(std::future<T>& future) {
    return future.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
}

TEST(IpcDispatchThreads, AnAsyncBodyRunsOnAPoolThreadAndDispatchDoesNotWaitForIt) {
    IpcTestApp app;
    CommandRegistry registry;
    std::promise<std::thread::id> entered;
    std::promise<void> release;
    auto released = release.get_future().share();
    ASSERT_TRUE(registry.bind("show_command_center", CommandKind::Async,
                              [&](const CommandCall&) -> Result<OrderedJson> {
                                  entered.set_value(std::this_thread::get_id());
                                  if (released.wait_for(std::chrono::seconds(5)) !=
                                      std::future_status::ready) {
                                      return err("dispatch waited for the body");
                                  }
                                  return OrderedJson("done");
                              }));
    std::promise<Result<OrderedJson>> answered;
    auto answer = answered.get_future();
    shell::Responder responder("show_command_center", [&](Result<OrderedJson> outcome) {
        answered.set_value(std::move(outcome));
    });

    EXPECT_TRUE(dispatch(shell::InvokeCall{"show_command_center", Json::object(), "main",
                                           responder},
                         app.handle(), registry));
    auto body_thread = entered.get_future();
    ASSERT_TRUE(arrives(body_thread));
    EXPECT_NE(body_thread.get(), std::this_thread::get_id());
    EXPECT_FALSE(responder.answered());  // the body is still blocked on the release
    release.set_value();
    ASSERT_TRUE(arrives(answer));
    const auto outcome = answer.get();
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(*outcome, OrderedJson("done"));
}

// The name of the thread a body ran on.
std::string thread_name() {
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

TEST(IpcDispatchThreads, AnUrgentCallRunsAtOnceOnAThreadOfItsOwn) {
    IpcTestApp app;
    CommandRegistry registry;
    std::promise<std::string> ran_on;
    ASSERT_TRUE(registry.bind(
        "show_command_center", CommandKind::Async,
        [&](const CommandCall&) -> Result<OrderedJson> {
            ran_on.set_value(thread_name());
            return OrderedJson("done");
        },
        [](const Json& args) { return args.value("now", false); }));
    EXPECT_FALSE(registry.bind("check_dependencies", CommandKind::Sync,
                               [](const CommandCall&) { return Result<OrderedJson>(nullptr); },
                               [](const Json&) { return true; }));

    const CallOutcome outcome = app.call(registry, "show_command_center", Json{{"now", true}});
    EXPECT_EQ(answer_text(outcome), "\"done\"");
    auto name = ran_on.get_future();
    ASSERT_TRUE(arrives(name));
    EXPECT_EQ(name.get(), "vh-urgent");
}

TEST(IpcDispatchThreads, ASyncBodyIsAnsweredBeforeDispatchReturns) {
    IpcTestApp app;
    CommandRegistry registry;
    ASSERT_TRUE(registry.bind("check_dependencies", CommandKind::Sync, [](const CommandCall&) {
        return Result<OrderedJson>(OrderedJson(true));
    }));
    std::optional<Result<OrderedJson>> answer;
    shell::Responder responder("check_dependencies",
                               [&](Result<OrderedJson> outcome) { answer = std::move(outcome); });
    EXPECT_TRUE(dispatch(shell::InvokeCall{"check_dependencies", Json::object(), "main",
                                           responder},
                         app.handle(), registry));
    ASSERT_TRUE(answer.has_value());
    ASSERT_TRUE(*answer);
    EXPECT_EQ(**answer, OrderedJson(true));
}

}  // namespace
}  // namespace vh::ipc
