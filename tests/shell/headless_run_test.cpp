// The headless shell driven in-process: the run order, the line protocol, the driver's own
// errors and the ways a run ends.

#include <chrono>
#include <cstdint>
#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/json.hpp"
#include "database/db.hpp"
#include "support/diag_capture.hpp"
#include "shell/headless_session.hpp"

namespace vh::shell::test {
namespace {

using headless::recorded_emits;

std::vector<RunEvent> kinds(const std::vector<SeenEvent>& events) {
    std::vector<RunEvent> result;
    for (const auto& seen : events) result.push_back(seen.event);
    return result;
}

const std::vector<RunEvent> kFullRun = {RunEvent::Ready, RunEvent::ExitRequested, RunEvent::Exit};

// Commands the tests' handler knows:
//   echo        resolves with its arguments
//   announce    emits two events, then rejects
//   later       answers from another thread after the handler has returned
//   slow        answers "slow" from another thread 200 ms later
//   silent      takes the call and drops the responder
//   boom        throws
//   where       resolves with the calling window's label
// Anything else is left unhandled.
bool test_handler(InvokeCall call, AppHandle& app) {
    if (call.command == "echo") {
        call.responder.resolve(OrderedJson(call.args));
    } else if (call.command == "announce") {
        app.emit("first", OrderedJson{{"n", 1}});
        app.emit("second", OrderedJson{{"n", 2}});
        call.responder.reject("announced");
    } else if (call.command == "later") {
        std::thread([responder = call.responder] { responder.resolve("late"); }).detach();
    } else if (call.command == "slow") {
        std::thread([responder = call.responder] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            responder.resolve("slow");
        }).detach();
    } else if (call.command == "silent") {
    } else if (call.command == "boom") {
        throw std::runtime_error("boom");
    } else if (call.command == "where") {
        call.responder.resolve(call.window);
    } else {
        return false;
    }
    return true;
}

TEST(ShellHeadlessRun, AnswersCallsAndWritesEventsInQueueOrder) {
    HeadlessSession session;
    session.builder.invoke_handler(test_handler);
    session.start();
    session.send(R"({"id":1,"cmd":"echo","args":{"b":1,"a":[true,null]}})");
    session.send(R"({"id":2,"cmd":"announce"})");
    session.send(R"({"id":3,"cmd":"unbound"})");
    session.send(R"({"id":4,"cmd":"silent"})");
    session.send(R"({"id":5,"cmd":"boom"})");
    session.send(R"({"id":6,"cmd":"echo"})");
    session.send(R"({"id":7,"window":"main","cmd":"where"})");
    session.send(R"({"id":8,"cmd":"later"})");
    const auto lines = session.output.wait_for(10);
    const std::vector<std::string> expected = {
        R"({"id":1,"ok":true,"value":{"a":[true,null],"b":1}})",
        R"({"event":"first","payload":{"n":1}})",
        R"({"event":"second","payload":{"n":2}})",
        R"({"id":2,"ok":false,"error":"announced"})",
        R"({"id":3,"ok":false,"error":"command \"unbound\" not found"})",
        R"({"id":4,"ok":false,"error":"command \"silent\" ended without an answer"})",
        R"({"id":5,"ok":false,"error":"task failed: boom"})",
        R"({"id":6,"ok":true,"value":{}})",
        R"({"id":7,"ok":true,"value":"main"})",
        R"({"id":8,"ok":true,"value":"late"})",
    };
    EXPECT_EQ(lines, expected);

    const auto emits = recorded_emits(session.handle());
    ASSERT_EQ(emits.size(), 2U);
    EXPECT_EQ(emits[0].name, "first");
    EXPECT_EQ(emits[1].payload, (OrderedJson{{"n", 2}}));

    session.close_input();
    EXPECT_EQ(session.join(), 0);
}

TEST(ShellHeadlessRun, WithoutAHandlerEveryCallIsNotFound) {
    HeadlessSession session;
    session.start();
    session.send(R"({"id":1,"cmd":"stop_speech"})");
    EXPECT_EQ(session.output.wait_for(1),
              (std::vector<std::string>{
                  R"({"id":1,"ok":false,"error":"command \"stop_speech\" not found"})"}));
}

TEST(ShellHeadlessRun, AnswersTheWindowsQueryFromTheModel) {
    HeadlessSession session;
    session.start();
    session.send(R"({"id":9,"shell":"windows"})");
    EXPECT_EQ(session.output.wait_for(1),
              (std::vector<std::string>{
                  R"({"id":9,"ok":true,"value":[{"label":"main","width":1200,"height":900,)"
                  R"("x":0,"y":0,"visible":true,"focused":true,"ignore_cursor_events":false,)"
                  R"("url":"halvex://app/index.html"}]})"}));
}

TEST(ShellHeadlessRun, AnswersTheStatsQueryWithTheProcessFigures) {
    // An open store, so SQLite holds some of the heap.
    auto store = database::Database::open(":memory:");
    ASSERT_TRUE(store) << store.error();
    HeadlessSession session;
    session.start();
    session.send(R"({"id":7,"shell":"stats"})");
    const auto lines = session.output.wait_for(1);
    ASSERT_EQ(lines.size(), 1U);
    const OrderedJson answer = OrderedJson::parse(lines[0], nullptr, false);
    ASSERT_TRUE(answer.is_object()) << lines[0];
    EXPECT_EQ(answer.value("id", -1), 7);
    EXPECT_EQ(answer.value("ok", false), true);
    const OrderedJson& value = answer["value"];
    std::vector<std::string> names;
    for (const auto& [name, figure] : value.items()) {
        names.push_back(name);
        EXPECT_TRUE(figure.is_number_unsigned()) << name;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"resident_bytes", "heap_in_use_bytes",
                                               "store_bytes", "threads", "open_descriptors"}));
    const auto figure = [&value](const char* name) { return value[name].get<std::uint64_t>(); };
    EXPECT_GT(figure("resident_bytes"), 0U);
    EXPECT_GT(figure("store_bytes"), 0U);
    EXPECT_LT(figure("store_bytes"), figure("heap_in_use_bytes"));
    EXPECT_GE(figure("threads"), 2U);  // this one and the application's loop
    EXPECT_GE(figure("open_descriptors"), 3U);
}

TEST(ShellHeadlessRun, ReportsDriverErrorsAndGoesOn) {
    HeadlessSession session;
    session.builder.invoke_handler(test_handler);
    session.start();
    session.send("not json");
    session.send("");
    session.send("   ");
    session.send(R"({"cmd":"echo"})");
    session.send(R"({"id":1,"cmd":"echo","args":"x"})");
    session.send(R"({"id":2,"window":"ghost","cmd":"echo"})");
    session.send(R"({"id":3,"shell":"tabs"})");
    session.send(R"({"id":4,"cmd":"echo","args":{"still":"here"}})");
    const auto lines = session.output.wait_for(6);
    ASSERT_EQ(lines.size(), 6U);
    EXPECT_EQ(lines[0].rfind(R"({"id":null,"ok":false,"error":"invalid request: not JSON: )", 0),
              0U)
        << lines[0];
    EXPECT_EQ(lines[1], R"({"id":null,"ok":false,"error":"invalid request: \"id\" is missing"})");
    EXPECT_EQ(lines[2],
              R"({"id":null,"ok":false,"error":"invalid request: \"args\" must be an object"})");
    EXPECT_EQ(lines[3], R"({"id":2,"ok":false,"error":"no window labelled \"ghost\""})");
    EXPECT_EQ(lines[4], R"({"id":3,"ok":false,"error":"unknown shell request \"tabs\""})");
    EXPECT_EQ(lines[5], R"({"id":4,"ok":true,"value":{"still":"here"}})");
}

TEST(ShellHeadlessRun, SetupRunsOnceOnTheLoopThreadThenReadyThenCalls) {
    HeadlessSession session;
    std::vector<std::thread::id> setup_threads;
    session.builder.setup([&](AppHandle& app) -> Result<void> {
        setup_threads.push_back(std::this_thread::get_id());
        if (!app.get_window("main")) return err("main is missing during setup");
        return ok();
    });
    session.builder.invoke_handler(test_handler);
    // Sent before the run starts: still answered only after Ready.
    session.send(R"({"id":1,"cmd":"echo"})");
    session.start();
    session.output.wait_for(1);
    session.close_input();
    EXPECT_EQ(session.join(), 0);

    ASSERT_EQ(setup_threads.size(), 1U);
    EXPECT_EQ(setup_threads[0], session.loop_thread());
    const auto events = session.events();
    EXPECT_EQ(kinds(events), kFullRun);
    EXPECT_EQ(events[0].lines_before, 0U);
    EXPECT_EQ(events[0].thread, session.loop_thread());
    EXPECT_EQ(session.output.lines().size(), 1U);
}

TEST(ShellHeadlessRun, AFailingSetupEndsTheRunWithoutEvents) {
    vh::test::DiagCapture diag;
    HeadlessSession session;
    session.builder.setup([](AppHandle&) -> Result<void> { return err("no database"); });
    session.start();
    EXPECT_EQ(session.join(), kStartupFailureExit);
    EXPECT_TRUE(session.events().empty());
    EXPECT_TRUE(session.output.lines().empty());
    EXPECT_EQ(diag.err_lines(),
              (std::vector<std::string>{"Failed to set up the application: no database"}));
}

// Each way a run ends gives ExitRequested and Exit once each, after Ready, with code 0.
TEST(ShellHeadlessRun, EndOfInputSignalsAndFailedWritesEndTheRunOnce) {
    struct Case {
        const char* name;
        void (*end)(HeadlessSession&);
    };
    const Case cases[] = {
        {"end of input", [](HeadlessSession& s) { s.close_input(); }},
        {"SIGTERM", [](HeadlessSession&) { std::raise(SIGTERM); }},
        {"SIGINT", [](HeadlessSession&) { std::raise(SIGINT); }},
        {"SIGTERM then end of input",
         [](HeadlessSession& s) {
             std::raise(SIGTERM);
             s.close_input();
         }},
        {"a failed write",
         [](HeadlessSession& s) {
             s.output.fail_writes();
             s.send(R"({"id":2,"cmd":"echo"})");
         }},
        {"request_exit(0)", [](HeadlessSession& s) { s.handle().request_exit(0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessSession session;
        session.builder.invoke_handler(test_handler);
        session.start();
        session.send(R"({"id":1,"cmd":"echo"})");
        ASSERT_EQ(session.output.wait_for(1).size(), 1U);
        c.end(session);
        EXPECT_EQ(session.join(), 0);
        const auto events = session.events();
        EXPECT_EQ(kinds(events), kFullRun);
        for (const auto& seen : events) EXPECT_EQ(seen.thread, session.loop_thread());
        session.close_input();
    }
}

TEST(ShellHeadlessRun, AtTheEndOfInputEveryCallReadIsAnsweredAndTheWorkFinishedFirst) {
    HeadlessSession session;
    session.builder.invoke_handler(test_handler);
    session.start();
    session.set_work_done(false);
    session.send(R"({"id":1,"cmd":"slow"})");
    session.send(R"({"id":2,"cmd":"silent"})");
    session.send(R"({"id":3,"cmd":"echo"})");
    session.close_input();

    const auto lines = session.output.wait_for(3);
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(lines[2], R"({"id":1,"ok":true,"value":"slow"})");
    // Everything is answered, but the started work still runs: the run goes on.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(kinds(session.events()), std::vector<RunEvent>{RunEvent::Ready});

    session.set_work_done(true);
    EXPECT_EQ(session.join(), 0);
    const auto events = session.events();
    ASSERT_EQ(kinds(events), kFullRun);
    EXPECT_EQ(events[1].lines_before, 3U);
}

TEST(ShellHeadlessRun, ASignalEndsTheRunWithoutWaitingForAnswers) {
    HeadlessSession session;
    session.builder.invoke_handler(test_handler);
    session.start();
    session.set_work_done(false);
    session.send(R"({"id":1,"cmd":"echo"})");
    ASSERT_EQ(session.output.wait_for(1).size(), 1U);
    session.send(R"({"id":2,"cmd":"slow"})");
    session.close_input();
    std::raise(SIGTERM);
    EXPECT_EQ(session.join(), 0);
    EXPECT_EQ(kinds(session.events()), kFullRun);
}

TEST(ShellHeadlessRun, RequestExitCarriesItsCode) {
    HeadlessSession session;
    session.start();
    std::thread([app = session.handle()] { app.request_exit(7); }).join();
    EXPECT_EQ(session.join(), 7);
    EXPECT_EQ(kinds(session.events()), kFullRun);
}

TEST(ShellHeadlessRun, ManagedStateIsFoundByType) {
    struct Counter {
        int value = 41;
    };
    struct Unmanaged {};
    HeadlessSession session;
    auto counter = std::make_shared<Counter>();
    session.builder.manage(counter).manage(std::make_shared<Counter>());
    session.start();
    EXPECT_EQ(session.handle().state<Counter>(), counter);
    EXPECT_EQ(session.handle().state<Unmanaged>(), nullptr);
    EXPECT_EQ(session.handle().platform().clock, session.fakes.clock);
}

}  // namespace
}  // namespace vh::shell::test
