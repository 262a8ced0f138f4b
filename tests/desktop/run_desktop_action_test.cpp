#include "desktop/run_desktop_action.hpp"

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "consciousness/presence.hpp"
#include "ipc/ipc_test_app.hpp"
#include "support/presence_sounds.hpp"

namespace vh::desktop {
namespace {

using consciousness::PresenceState;
using ipc::test::IpcTestApp;

// The states announced so far, in order.
std::vector<std::string> presence_events(IpcTestApp& app) {
    std::vector<std::string> states;
    for (const auto& event : app.emits()) {
        if (event.name == consciousness::kPresenceEvent) {
            states.push_back(event.payload.at("state").get<std::string>());
        }
    }
    return states;
}

PresenceState stored_presence(IpcTestApp& app) {
    auto guard = app.state->presence->lock();
    EXPECT_TRUE(guard);
    return **guard;
}

struct Answer {
    bool handled_first = false;  // dispatch had returned when the answer came
    Result<OrderedJson> outcome = err("no answer");
};

// Dispatches through the program's registry. The answer waits (5 s at most) until dispatch has
// returned, so an answer given inside dispatch shows as handled_first == false.
Answer call_run_desktop_action(IpcTestApp& app, Json args) {
    const auto registry = ipc::make_command_registry();
    auto returned = std::make_shared<std::promise<void>>();
    auto returned_future = returned->get_future().share();
    auto answered = std::make_shared<std::promise<Answer>>();
    auto answer = answered->get_future();
    shell::Responder responder("run_desktop_action", [=](Result<OrderedJson> outcome) {
        Answer result;
        result.handled_first =
            returned_future.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        result.outcome = std::move(outcome);
        answered->set_value(std::move(result));
    });
    const bool handled = ipc::dispatch(
        shell::InvokeCall{"run_desktop_action", std::move(args), "main", std::move(responder)},
        app.handle(), registry);
    EXPECT_TRUE(handled);
    returned->set_value();
    if (answer.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return {};
    return answer.get();
}

TEST(DesktopRunDesktopAction, ArgumentErrorsRejectFromTheTaskWithoutTouchingThePresence) {
    struct Case {
        const char* args;
        const char* error;
    };
    const Case cases[] = {
        {"{}", R"(command "run_desktop_action": missing argument "action")"},
        {R"({"args":{}})", R"(command "run_desktop_action": missing argument "action")"},
        {R"({"action":"Click"})", R"(command "run_desktop_action": missing argument "args")"},
        {R"({"action":7,"args":{}})",
         R"(command "run_desktop_action": argument "action" must be string, got number)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        vh::test::PresenceSounds sounds;
        IpcTestApp app;
        const Answer answer = call_run_desktop_action(app, Json::parse(c.args));
        EXPECT_TRUE(answer.handled_first);
        ASSERT_FALSE(answer.outcome);
        EXPECT_EQ(answer.outcome.error(), c.error);
        EXPECT_TRUE(app.emits().empty());
        EXPECT_TRUE(app.fakes.sound_out->plays().empty());
        EXPECT_EQ(app.fakes.sound_out->stops(), 0);
        EXPECT_EQ(stored_presence(app), PresenceState::Monitoring);
    }
}

TEST(DesktopRunDesktopAction, AnUnknownVerbFailsAndThePresenceGoesBackToMonitoring) {
    for (const char* args : {R"({"action":"Click","args":null})",
                             R"({"action":"clicks","args":{}})", R"({"action":"","args":[1]})"}) {
        SCOPED_TRACE(args);
        vh::test::PresenceSounds sounds;
        IpcTestApp app;
        const Json parsed = Json::parse(args);
        const Answer answer = call_run_desktop_action(app, parsed);
        EXPECT_TRUE(answer.handled_first);
        ASSERT_FALSE(answer.outcome);
        EXPECT_EQ(answer.outcome.error(),
                  "Unknown action: " + parsed.at("action").get<std::string>());
        EXPECT_EQ(presence_events(app), (std::vector<std::string>{"Working", "Monitoring"}));
        EXPECT_EQ(sounds.played(*app.fakes.sound_out),
                  (std::vector<std::string>{"Working", "Monitoring"}));
        EXPECT_EQ(stored_presence(app), PresenceState::Monitoring);
    }
    std::vector<std::string> names;
    for (const auto& [name, verb] : automation_table()) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"click", "double_click", "find_ui_element",
                                               "manipulate_window", "move_to", "right_click",
                                               "type_text"}));
}

TEST(DesktopRunAction, RunsTheVerbOfExactlyThatNameWithItsArguments) {
    IpcTestApp app;
    std::vector<Json> seen;
    AutomationTable table;
    table.emplace("click", [&](const Json& args, const shell::AppHandle&) -> Result<OrderedJson> {
        seen.push_back(args);
        return OrderedJson{{"success", true}};
    });
    table.emplace("explode", [](const Json&, const shell::AppHandle&) -> Result<OrderedJson> {
        return err("Missing text");
    });

    const auto clicked = run_action(table, "click", Json{{"x", 1}}, app.handle());
    ASSERT_TRUE(clicked) << clicked.error();
    EXPECT_EQ(dump_compact(*clicked), R"({"success":true})");
    EXPECT_EQ(seen, (std::vector<Json>{Json{{"x", 1}}}));

    const auto failed = run_action(table, "explode", Json(), app.handle());
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "Missing text");

    const auto unknown = run_action(table, "Click", Json(), app.handle());
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error(), "Unknown action: Click");
    EXPECT_EQ(seen.size(), 1U);
}

TEST(DesktopRunDesktopAction, AVerbThatSucceedsFailsOrThrowsEndsAtMonitoring) {
    AutomationTable table;
    table.emplace("click", [](const Json&, const shell::AppHandle&) -> Result<OrderedJson> {
        return OrderedJson{{"success", true}};
    });
    table.emplace("type_text", [](const Json&, const shell::AppHandle&) -> Result<OrderedJson> {
        return err("Missing text");
    });
    table.emplace("move_to", [](const Json&, const shell::AppHandle&) -> Result<OrderedJson> {
        throw std::runtime_error("no pointer");
    });
    struct Case {
        const char* verb;
        const char* answer;  // the value, or "error: <text>"
    };
    const Case cases[] = {
        {"click", R"({"success":true})"},
        {"type_text", "error: Missing text"},
        {"move_to", "error: task failed: no pointer"},
        {"Click", "error: Unknown action: Click"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verb);
        IpcTestApp app;
        const auto outcome =
            run_desktop_action(table, c.verb, Json::object(), app.handle(), *app.state->presence);
        EXPECT_EQ(outcome ? dump_compact(*outcome) : "error: " + outcome.error(), c.answer);
        EXPECT_EQ(presence_events(app), (std::vector<std::string>{"Working", "Monitoring"}));
        EXPECT_EQ(stored_presence(app), PresenceState::Monitoring);
    }
}

}  // namespace
}  // namespace vh::desktop
