// The shell core over the headless backend: where window calls run, what they answer after the
// loop has ended, the monitor, placement and focus, and closing the last window.

#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "shell/headless_session.hpp"
#include "support/diag_capture.hpp"

namespace vh::shell::test {
namespace {

using headless::HeadlessOptions;

WindowOptions centred_window() {
    WindowOptions options;
    options.label = "command_center";
    options.page = "command_center.html";
    options.width = 1000;
    options.height = 700;
    options.centered = true;
    return options;
}

TEST(ShellCore, AWindowCallFromAWorkerRunsOnTheLoopThread) {
    HeadlessSession session;
    session.start();
    const auto main = session.handle().get_window("main");
    ASSERT_TRUE(main);
    ASSERT_TRUE(main->set_inner_size_physical({120, 120}));
    EXPECT_EQ(session.backend()->last_window_call_thread(), session.loop_thread());

    const auto size = std::async(std::launch::async, [&] { return main->inner_size(); }).get();
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, (PhysicalSize{120, 120}));
    EXPECT_EQ(session.backend()->last_window_call_thread(), session.loop_thread());
}

TEST(ShellCore, OnTheLoopThreadAWindowCallRunsInline) {
    HeadlessSession session;
    std::optional<Result<PhysicalPosition>> seen;
    std::thread::id ran_on;
    session.builder.invoke_handler([&](InvokeCall call, AppHandle& app) {
        const auto window = app.get_window(call.window);
        // Waiting for the loop from the loop would never return; inline it must be.
        (void)window->set_position_physical({30, 40});
        seen = window->position();
        ran_on = *headless::headless_backend_of(app)->last_window_call_thread();
        call.responder.resolve(nullptr);
        return true;
    });
    session.start();
    session.send(R"({"id":1,"cmd":"move"})");
    ASSERT_EQ(session.output.wait_for(1).size(), 1U);
    ASSERT_TRUE(seen && *seen);
    EXPECT_EQ(**seen, (PhysicalPosition{30, 40}));
    EXPECT_EQ(ran_on, session.loop_thread());
}

TEST(ShellCore, AfterTheLoopHasEndedEveryWindowCallSaysSo) {
    HeadlessSession session;
    session.start();
    const auto main = *session.handle().get_window("main");
    session.close_input();
    ASSERT_EQ(session.join(), 0);

    const std::string ended = "the event loop has ended";
    EXPECT_EQ(main.inner_size().error(), ended);
    EXPECT_EQ(main.hide().error(), ended);
    EXPECT_EQ(main.current_monitor().error(), ended);
    const auto from_worker = std::async(std::launch::async, [&] { return main.url(); }).get();
    EXPECT_EQ(from_worker.error(), ended);
    EXPECT_EQ(session.handle().create_window(centred_window()).error(), ended);
    EXPECT_EQ(session.handle().run_on_main([] {}).error(), ended);
}

TEST(ShellCore, ACallStillQueuedWhenTheLoopEndsHearsThatItEnded) {
    vh::test::DiagCapture diag;
    HeadlessSession session;
    session.builder.setup([](AppHandle&) -> Result<void> { return err("stop here"); });
    auto built = session.builder.build(*build_context());
    ASSERT_TRUE(built);
    // Made from a worker before the loop runs, the call waits in the queue; the run then ends
    // before delivering anything, so the call is dropped and its caller told why.
    auto queued = std::async(std::launch::async, [app = (*built)->handle()] {
        return app.create_window(centred_window());
    });
    EXPECT_EQ((*built)->run({}), kStartupFailureExit);
    const auto answer = queued.get();
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "the event loop has ended");
}

TEST(ShellCore, TheMonitorComesFromTheEnvironment) {
    platform::fake::FakePlatform fakes = platform::fake::make_fake_platform();
    fakes.env->set("VH_HEADLESS_MONITOR", "1280x720@1.5");
    HeadlessOptions options;
    options.input = std::make_shared<FeedStream>();
    options.output = [](std::string_view) { return true; };
    auto app = Builder(fakes.platform(), headless::headless_backend(options))
                   .build(*build_context());
    ASSERT_TRUE(app) << app.error();
    std::optional<Window> main;
    std::optional<Result<std::optional<MonitorInfo>>> monitor;
    std::optional<Result<PhysicalSize>> size;
    (*app)->handle().run_on_main([&, handle = (*app)->handle()] {
        main = handle.get_window("main");
        monitor = main->current_monitor();
        size = main->inner_size();
        handle.request_exit(0);
    }).value();
    EXPECT_EQ((*app)->run({}), 0);
    ASSERT_TRUE(monitor && *monitor && **monitor);
    EXPECT_EQ(***monitor, (MonitorInfo{1280, 720, 1.5, 0, 0}));
    ASSERT_TRUE(size && *size);
    EXPECT_EQ(**size, (PhysicalSize{1800, 1350}));
}

TEST(ShellCore, AnUnusableMonitorValueFailsTheBuild) {
    for (const char* value : {"abc", "0x720@1", "1280x720@0", "1280x720@nan"}) {
        platform::fake::FakePlatform fakes = platform::fake::make_fake_platform();
        fakes.env->set("VH_HEADLESS_MONITOR", value);
        auto app = Builder(fakes.platform(), headless::headless_backend()).build(*build_context());
        ASSERT_FALSE(app) << value;
        EXPECT_EQ(app.error(), std::string("invalid VH_HEADLESS_MONITOR \"") + value +
                                   "\" (expected WIDTHxHEIGHT@SCALE)");
    }
}

TEST(ShellCore, WithoutAMonitorCurrentMonitorGivesNone) {
    HeadlessSession session(std::optional<MonitorInfo>{});
    session.start();
    const auto monitor = session.handle().get_window("main")->current_monitor();
    ASSERT_TRUE(monitor) << monitor.error();
    EXPECT_FALSE(monitor->has_value());
    EXPECT_EQ(*session.handle().get_window("main")->inner_size(), (PhysicalSize{1200, 900}));
}

TEST(ShellCore, ACentredWindowTakesTheFocusAndClosingTheLastEndsTheRun) {
    HeadlessSession session;
    session.start();
    AppHandle app = session.handle();
    const auto centre = app.create_window(centred_window());
    ASSERT_TRUE(centre) << centre.error();
    EXPECT_EQ(*centre->position(), (PhysicalPosition{460, 190}));
    EXPECT_EQ(*centre->url(), "halvex://app/command_center.html");
    EXPECT_EQ(app.create_window(centred_window()).error(),
              "a window labelled \"command_center\" already exists");

    const auto focus = [&] {
        std::vector<std::string> focused;
        for (const auto& window : session.backend()->model_windows()) {
            if (window.focused) focused.push_back(window.label);
        }
        return focused;
    };
    EXPECT_EQ(focus(), (std::vector<std::string>{"command_center"}));
    ASSERT_TRUE(centre->hide());
    EXPECT_EQ(*centre->is_visible(), false);
    EXPECT_TRUE(focus().empty());

    std::vector<std::string> labels;
    for (const auto& window : app.windows()) labels.push_back(window.label());
    EXPECT_EQ(labels, (std::vector<std::string>{"main", "command_center"}));

    ASSERT_TRUE(app.get_window("main")->close());
    EXPECT_FALSE(app.get_window("main"));
    EXPECT_TRUE(session.events().size() == 1U);  // still running: one window is left
    ASSERT_TRUE(centre->close());
    EXPECT_EQ(session.join(), 0);
    std::vector<RunEvent> kinds;
    for (const auto& seen : session.events()) kinds.push_back(seen.event);
    EXPECT_EQ(kinds, (std::vector<RunEvent>{RunEvent::Ready, RunEvent::ExitRequested,
                                             RunEvent::Exit}));
}

TEST(ShellCore, ACallToAClosedWindowIsRefused) {
    HeadlessSession session;
    session.start();
    const auto main = *session.handle().get_window("main");
    ASSERT_TRUE(session.handle().create_window(centred_window()));
    ASSERT_TRUE(main.close());
    EXPECT_EQ(main.show().error(), "no window labelled \"main\"");
    session.send(R"({"id":1,"cmd":"x"})");
    EXPECT_EQ(session.output.wait_for(1),
              (std::vector<std::string>{
                  R"({"id":1,"ok":false,"error":"no window labelled \"main\""})"}));
}

TEST(ShellCore, EmitsFromManyThreadsAreAllRecordedAndWritten) {
    HeadlessSession session;
    session.start();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([app = session.handle(), t] {
            for (int i = 0; i < 25; ++i) app.emit("tick", OrderedJson{{"t", t}, {"i", i}});
        });
    }
    for (auto& thread : threads) thread.join();
    const auto lines = session.output.wait_for(100);
    const auto emits = headless::recorded_emits(session.handle());
    ASSERT_EQ(emits.size(), 100U);
    ASSERT_EQ(lines.size(), 100U);
    // The output keeps the recorded order, and each thread's own order.
    std::vector<int> next(4, 0);
    for (std::size_t k = 0; k < emits.size(); ++k) {
        EXPECT_EQ(lines[k], R"({"event":"tick","payload":)" + dump_compact(emits[k].payload) + "}");
        const int t = emits[k].payload["t"];
        EXPECT_EQ(emits[k].payload["i"], next[static_cast<std::size_t>(t)]++);
    }
}

}  // namespace
}  // namespace vh::shell::test
