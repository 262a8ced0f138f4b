// The desktop shell under an X server: pages, the bridge, events and windows, in-process.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "gtk_shell_fixture.hpp"
#include "overlay_manager.hpp"
#include "support/diag_capture.hpp"
#include "x_window_probe.hpp"

namespace vh::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kBridge = "const B = window.__HALVEX_BRIDGE__;";

// Every window page stores the labels its first head script saw and loads a module.
std::string fixture_page(const std::string& title) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
           "</title><script>window.__labels = ["
           "window.__HALVEX_BRIDGE__.window.getCurrentWindow().label,"
           "window.__HALVEX_BRIDGE__.webviewWindow.getCurrentWebviewWindow().label];</script>"
           "<script type=\"module\" src=\"/mod.js\"></script></head><body>" +
           title + "</body></html>";
}

Pages fixture_pages() {
    return {
        {"/index.html", fixture_page("main")},
        {"/command_center.html", fixture_page("center")},
        {"/dev_console.html", fixture_page("console")},
        {"/mod.js", "window.__moduleRan = true;"},
    };
}

std::string js(const std::string& body) { return std::string(kBridge) + body; }

bool has_line(const std::vector<std::string>& lines, const std::string& wanted) {
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

bool has_prefix(const std::vector<std::string>& lines, const std::string& prefix) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.starts_with(prefix); });
}

// Opens the command center through its command body, off the main thread, and waits for it.
void open_command_center(shell::AppHandle& app) {
    ASSERT_TRUE(overlay::show_command_center(app));
    ASSERT_TRUE(wait_for_page(app, "command_center"));
}

TEST(GtkShell, LabelsComeBeforeTheFirstScriptAndModulesLoadWithTheirType) {
    VH_REQUIRE_X_DISPLAY();
    GtkShellRun run(fixture_pages());
    const int code = run.run([](shell::AppHandle& app) {
        ASSERT_TRUE(wait_for_page(app, "main"));
        open_command_center(app);
        EXPECT_EQ(*eval(app, "main", "return window.__labels;"), Json({"main", "main"}));
        EXPECT_EQ(*eval(app, "command_center", "return window.__labels;"),
                  Json({"command_center", "command_center"}));
        EXPECT_EQ(*eval(app, "main", "return window.__moduleRan === true;"), Json(true));
        const auto fetched = eval(app, "main",
                                  "const found = await fetch('/mod.js');"
                                  "const missing = await fetch('/missing.js');"
                                  "return [found.headers.get('Content-Type'), missing.status];");
        ASSERT_TRUE(fetched) << fetched.error();
        ASSERT_TRUE((*fetched)[0].is_string()) << fetched->dump();
        EXPECT_TRUE((*fetched)[0].get<std::string>().starts_with("text/javascript"));
        EXPECT_EQ((*fetched)[1], 404);
    });
    EXPECT_EQ(code, 0);
}

TEST(GtkShell, PagesRunRealCommandsAsTheirOwnWindow) {
    VH_REQUIRE_X_DISPLAY();
    DiagCapture capture;
    GtkShellRun run(fixture_pages());
    run.run([&](shell::AppHandle& app) {
        ASSERT_TRUE(wait_for_page(app, "main"));
        open_command_center(app);
        for (const char* label : {"main", "command_center"}) {
            EXPECT_EQ(*eval(app, label, js("return await B.core.invoke('get_window_label');")),
                      Json(label));
        }
        EXPECT_EQ(*eval(app, "main",
                        js("return await B.core.invoke('js_console_log', {message: 'hi'});")),
                  Json(nullptr));
        EXPECT_TRUE(has_line(capture.out_lines(), "[JS LOG] hi"));

        // The label a page writes into its message counts for nothing.
        const auto spoofed = eval(app, "command_center",
                                  "return await window.webkit.messageHandlers.halvex.postMessage("
                                  "JSON.stringify({cmd: 'get_window_label', args: {}, "
                                  "label: 'main'}));");
        ASSERT_TRUE(spoofed) << spoofed.error();
        EXPECT_EQ(Json::parse(spoofed->get<std::string>()),
                  (Json{{"ok", true}, {"value", "command_center"}}));

        const auto rejected = eval(
            app, "main",
            js("const out = [];"
               "for (const [cmd, args] of [['no_such_command', {}], ['toggle_ocr', {}]]) {"
               "  try { await B.core.invoke(cmd, args); out.push('resolved'); }"
               "  catch (e) { out.push([typeof e, e]); } }"
               "return out;"));
        ASSERT_TRUE(rejected) << rejected.error();
        EXPECT_EQ((*rejected)[0], Json({"string", "command \"no_such_command\" not found"}));
        EXPECT_EQ((*rejected)[1][0], "string");
        const std::string ocr = (*rejected)[1][1].get<std::string>();
        EXPECT_NE(ocr.find("toggle_ocr"), std::string::npos) << ocr;
        EXPECT_NE(ocr.find("enabled"), std::string::npos) << ocr;

        const auto malformed = eval(app, "main",
                                    "return await window.webkit.messageHandlers.halvex"
                                    ".postMessage('{\"nothing\":1}');");
        ASSERT_TRUE(malformed) << malformed.error();
        EXPECT_EQ(Json::parse(malformed->get<std::string>()),
                  (Json{{"ok", false}, {"error", "malformed bridge message"}}));
    });
}

TEST(GtkShell, EventsReachEveryWindowInOrderUntilUnlistened) {
    VH_REQUIRE_X_DISPLAY();
    GtkShellRun run(fixture_pages());
    run.run([&](shell::AppHandle& app) {
        ASSERT_TRUE(wait_for_page(app, "main"));
        overlay::AppWindowManager windows(app);
        ASSERT_TRUE(overlay::toggle_developer_console(windows));
        ASSERT_TRUE(wait_for_page(app, "developer_console"));
        ASSERT_TRUE(overlay::toggle_developer_console(windows));
        const auto visible = app.get_window("developer_console")->is_visible();
        ASSERT_TRUE(visible && !*visible);

        const std::string listen = js(
            "window.__seen = []; window.__done = 0;"
            "window.__unlisten = await B.event.listen('seq',"
            "  e => window.__seen.push(e.payload.seq));"
            "await B.event.listen('seq', e => { throw new Error('listener fails'); });"
            "await B.event.listen('tricky', e => { window.__tricky = e.payload; });"
            "await B.event.listen('done', e => { window.__done += 1; });"
            "return true;");
        for (const char* label : {"main", "developer_console"}) {
            ASSERT_EQ(*eval(app, label, listen), Json(true));
        }
        OrderedJson tricky;
        tricky["text"] = "</script>\"\u2028\U0001F600";
        std::thread numbers([&] {
            for (int i = 0; i < 200; ++i) app.emit("seq", OrderedJson{{"seq", i}});
        });
        std::thread other([&] { app.emit("tricky", tricky); });
        numbers.join();
        other.join();
        Json expected = Json::array();
        for (int i = 0; i < 200; ++i) expected.push_back(i);
        for (const char* label : {"main", "developer_console"}) {
            EXPECT_TRUE(wait_until([&] {
                return *eval(app, label, "return window.__seen.length;") == Json(200);
            })) << label;
            EXPECT_EQ(*eval(app, label, "return window.__seen;"), expected) << label;
            EXPECT_EQ(*eval(app, label, "return window.__tricky;"), Json::parse(tricky.dump()))
                << label;
            ASSERT_EQ(*eval(app, label, "window.__unlisten(); return true;"), Json(true));
        }
        app.emit("seq", OrderedJson{{"seq", 200}});
        app.emit("done", nullptr);
        for (const char* label : {"main", "developer_console"}) {
            EXPECT_TRUE(wait_until(
                [&] { return *eval(app, label, "return window.__done;") == Json(1); }));
            EXPECT_EQ(*eval(app, label, "return window.__seen.length;"), Json(200)) << label;
        }
    });
}

TEST(GtkShell, ShellOpsAreCheckedAndCommandsPlaceTheWindow) {
    VH_REQUIRE_X_DISPLAY();
    GtkShellRun run(fixture_pages());
    run.run([&](shell::AppHandle& app) {
        ASSERT_TRUE(wait_for_page(app, "main"));
        const unsigned long main = x_window_of(app, "main");
        ASSERT_TRUE(wait_until([&] {
            auto facts = read_x_window(main);
            return facts && facts->geometry == XGeometry{1776, 936, 120, 120};
        }));
        EXPECT_EQ(*eval(app, "main",
                        js("try { await B.window.getCurrentWindow().setSize("
                           "{width: 10, height: 10}); return 'resolved'; }"
                           "catch (e) { return e; }")),
                  Json("window.set_size not allowed for window main"));
        // The refused call changed nothing: the bubble keeps its size.
        const auto after_refusal = read_x_window(main);
        ASSERT_TRUE(after_refusal);
        EXPECT_EQ(after_refusal->geometry, (XGeometry{1776, 936, 120, 120}));
        EXPECT_EQ(*eval(app, "main", js("return await B.core.invoke('show_card');")),
                  Json(nullptr));
        EXPECT_TRUE(wait_until([&] {
            auto facts = read_x_window(main);
            return facts && facts->geometry == XGeometry{1376, 786, 520, 270};
        }));
        EXPECT_EQ(*eval(app, "main", js("return await B.core.invoke('show_bubble');")),
                  Json(nullptr));
        EXPECT_TRUE(wait_until([&] {
            auto facts = read_x_window(main);
            return facts && facts->geometry == XGeometry{1776, 936, 120, 120};
        }));
        EXPECT_EQ(*eval(app, "main", js("return await B.app.getVersion();")), Json("0.1.0"));
        EXPECT_EQ(*eval(app, "main", js("return await B.app.getName();")),
                  Json("vorn_halvex_os"));
        EXPECT_EQ(*eval(app, "main",
                        js("return await B.window.getCurrentWindow().innerSize();")),
                  (Json{{"width", 120}, {"height", 120}}));
    });
}

TEST(GtkShell, WindowsLookAsConfigured) {
    VH_REQUIRE_X_DISPLAY();
    GtkShellRun run(fixture_pages());
    run.run([&](shell::AppHandle& app) {
        ASSERT_TRUE(wait_for_page(app, "main"));
        open_command_center(app);
        const auto main = read_x_window(x_window_of(app, "main"));
        ASSERT_TRUE(main);
        EXPECT_EQ(main->motif_decorations, 0UL);
        EXPECT_TRUE(main->above);
        EXPECT_EQ(main->depth, 32);
        const auto center = read_x_window(x_window_of(app, "command_center"));
        ASSERT_TRUE(center);
        EXPECT_NE(center->motif_decorations, 0UL);
        EXPECT_FALSE(center->above);
        EXPECT_EQ(center->min_size, std::make_pair(800, 600));

        // The transparent web view paints nothing of its own.
        auto alpha = std::make_shared<std::promise<double>>();
        ASSERT_TRUE(app.run_on_main([app, alpha] {
            GdkRGBA colour{};
            webkit_web_view_get_background_color(
                shell::gtk::gtk_backend_of(app)->web_view("main"), &colour);
            alpha->set_value(colour.alpha);
        }));
        EXPECT_EQ(alpha->get_future().get(), 0.0);
    });
}

TEST(GtkShell, ClickThroughEmptiesTheInputShapeUntilTurnedOff) {
    VH_REQUIRE_X_DISPLAY();
    GtkShellRun run(fixture_pages());
    run.run([&](shell::AppHandle& app) {
        ASSERT_TRUE(wait_for_page(app, "main"));
        const unsigned long main = x_window_of(app, "main");
        struct Step {
            const char* command;
            bool empty;
        };
        const Step steps[] = {
            {"enable_click_through", true},
            {"disable_click_through", false},
            {"enable_click_through", true},
            {"show_card", false},
        };
        for (const auto& step : steps) {
            ASSERT_EQ(*eval(app, "main",
                            js(std::string("return await B.core.invoke('") + step.command +
                               "');")),
                      Json(nullptr));
            EXPECT_TRUE(wait_until([&] {
                const auto facts = read_x_window(main);
                return facts && (facts->input_rectangles == 0) == step.empty;
            })) << step.command;
        }
    });
}

TEST(GtkShell, PagesCannotLeaveTheAppOrigin) {
    VH_REQUIRE_X_DISPLAY();
    DiagCapture capture;
    GtkShellRun run(fixture_pages());
    run.run([&](shell::AppHandle& app) {
        ASSERT_TRUE(wait_for_page(app, "main"));
        ASSERT_TRUE(eval(app, "main", "location.href = 'https://example.org/'; return true;"));
        EXPECT_TRUE(wait_until([&] {
            return has_line(capture.err_lines(),
                            "Shell: refused navigation of main to https://example.org/");
        }));
        EXPECT_EQ(*eval(app, "main", "return location.href;"), Json("halvex://app/index.html"));
        EXPECT_EQ(*eval(app, "main", "return window.open('https://example.org/');"),
                  Json(nullptr));
        EXPECT_EQ(app.backend()->window_labels(), std::vector<std::string>{"main"});
    });
}

TEST(GtkShell, PageConsoleAndUncaughtErrorsReachTheLog) {
    VH_REQUIRE_X_DISPLAY();
    DiagCapture capture;
    GtkShellRun run(fixture_pages());
    run.run([&](shell::AppHandle& app) {
        ASSERT_TRUE(wait_for_page(app, "main"));
        ASSERT_TRUE(eval(app, "main",
                         "console.error('boom');"
                         "setTimeout(() => { throw new Error('late'); }, 0);"
                         "Promise.reject('x');"
                         "return true;"));
        EXPECT_TRUE(wait_until([&] {
            const auto lines = capture.err_lines();
            return has_line(lines, "Page: [main] error: boom") &&
                   has_prefix(lines, "Page: [main] error: Uncaught Error") &&
                   has_line(lines, "Page: [main] error: Unhandled rejection: x");
        })) << ::testing::PrintToString(capture.err_lines());
    });
}

TEST(GtkShell, AReplyToAClosedWindowIsDropped) {
    VH_REQUIRE_X_DISPLAY();
    const shell::InvokeHandler commands = command_handler();
    std::atomic<bool> answered{false};
    auto handler = [&](shell::InvokeCall call, shell::AppHandle& app) {
        if (call.command != "slow") return commands(std::move(call), app);
        std::thread([responder = call.responder, &answered] {
            std::this_thread::sleep_for(1s);
            responder.resolve(1);
            answered = true;
        }).detach();
        return true;
    };
    GtkShellRun run(fixture_pages(), handler);
    run.run([&](shell::AppHandle& app) {
        ASSERT_TRUE(wait_for_page(app, "main"));
        open_command_center(app);
        ASSERT_TRUE(eval(app, "command_center", js("B.core.invoke('slow'); return true;")));
        ASSERT_TRUE(app.get_window("command_center")->close());
        EXPECT_TRUE(wait_until([&] { return answered.load(); }));
        std::this_thread::sleep_for(200ms);
        EXPECT_EQ(*eval(app, "main", js("return await B.core.invoke('get_window_label');")),
                  Json("main"));
    });
}

}  // namespace
}  // namespace vh::test
