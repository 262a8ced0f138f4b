// Typed commands through the IPC dispatcher while other commands wait: more commands than the
// run time has workers are held (on the language model, or in a launch), and a stop and an
// offline command still answer while every held one is still held. Nothing here is timed: the
// held commands stay held until the test opens their gate.

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ipc/command_registry.hpp"
#include "ipc/dispatch.hpp"
#include "pipeline/pipeline_fixture.hpp"
#include "pipeline/task_control.hpp"
#include "rt/runtime.hpp"

namespace vh::pipeline {
namespace {

using action_bus::ActionRequest;
using action_bus::ActionResponse;
using action_bus::ActionType;
using action_bus::HandlerResult;
using namespace std::chrono_literals;

// Holds everyone who enters until it opens. Shared, so a late entrant never outlives it.
class Gate {
public:
    void pass() {
        std::unique_lock<std::mutex> lock(mutex_);
        ++entered_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    void open() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }
    // Waits until `count` have entered; a guard of a minute keeps a broken build from hanging.
    bool wait_entered(std::size_t count) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, 60s, [&] { return entered_ >= count; });
    }
    bool is_open() {
        std::lock_guard<std::mutex> lock(mutex_);
        return open_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t entered_ = 0;
    bool open_ = false;
};

class TypedSchedulingTest : public test::ManagedPipelineTest {
protected:
    TypedSchedulingTest() {
        shared->services->resolver = std::make_shared<test::FakeResolver>(
            [](const conversation_context::ResolvedCommand& command)
                -> std::optional<ActionRequest> {
                if (command.text == "volume up") {
                    return ActionRequest{ActionType::DesktopControl, "device", "volume_up",
                                         {}, {}, {}};
                }
                if (command.text.starts_with("open ")) {
                    return test::launch({{"app_name", command.text.substr(5)}});
                }
                return std::nullopt;  // the language model answers
            });
        auto held = gate;
        bus->register_handler(
            ActionType::DesktopControl,
            std::make_shared<action_bus::test::ScriptedHandler>(
                [held](const ActionRequest& request, shell::AppHandle&) {
                    if (request.action_id == "launch_app") {
                        held->pass();  // a launch check that does not come back
                        return HandlerResult::ready(
                            ActionResponse::succeeded("Successfully launched"));
                    }
                    return HandlerResult::ready(ActionResponse::succeeded("Volume increased"));
                }));
    }

    ~TypedSchedulingTest() override {
        gate->open();
        for (auto& answer : held_answers) (void)answer.wait_for(60s);
    }

    // Sends one typed command the way a page does; the future gets the answer.
    std::future<Result<OrderedJson>> type(const std::string& text) {
        auto promise = std::make_shared<std::promise<Result<OrderedJson>>>();
        auto future = promise->get_future();
        shell::Responder responder("process_intent", [promise](Result<OrderedJson> outcome) {
            promise->set_value(std::move(outcome));
        });
        const bool handled = ipc::dispatch(
            shell::InvokeCall{"process_intent", Json{{"text", text}}, "main", responder},
            managed->handle(), registry);
        EXPECT_TRUE(handled) << text;
        return future;
    }

    static std::string answer_of(std::future<Result<OrderedJson>>& future) {
        if (future.wait_for(60s) != std::future_status::ready) return "no answer";
        const Result<OrderedJson> answer = future.get();
        if (!answer) return "error: " + answer.error();
        return answer->get<std::string>();
    }

    // More held commands than the run time has workers.
    static std::size_t held_count() { return rt::runtime().worker_threads() + 2; }

    void hold(const std::string& prefix) {
        for (std::size_t i = 0; i < held_count(); ++i) {
            held_answers.push_back(type(prefix + std::to_string(i)));
        }
        ASSERT_TRUE(gate->wait_entered(held_count()));
    }

    // "stop everything" and "volume up" answer while every held command is still held.
    void expect_stop_and_volume_answer() {
        auto stop = type("stop everything");
        auto volume = type("volume up");
        EXPECT_EQ(answer_of(stop), std::string(test::FakeEmergencyStop::kReply));
        EXPECT_TRUE(answer_of(volume).ends_with("Volume increased"));
        EXPECT_EQ(fakes.emergency->triggers.count(), 1U);
        EXPECT_FALSE(gate->is_open());
        for (auto& answer : held_answers) {
            EXPECT_EQ(answer.wait_for(0s), std::future_status::timeout);
        }
    }

    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    ipc::CommandRegistry registry = ipc::make_command_registry();
    std::vector<std::future<Result<OrderedJson>>> held_answers;
};

TEST_F(TypedSchedulingTest, AStopAndAnOfflineCommandAnswerWhileModelRequestsAreHeld) {
    ASSERT_TRUE((*db->lock())->set_setting("groq_api_key", "test-key"));
    auto held = gate;
    models->model().set_hook([held](std::string_view) { held->pass(); });
    models->model().set_fallback(test::FakeAnswer::reply("[]"));

    hold("tell me riddle number ");
    expect_stop_and_volume_answer();

    gate->open();
    for (auto& answer : held_answers) EXPECT_EQ(answer_of(answer), "[neutral/assistant] []");
    held_answers.clear();
}

TEST_F(TypedSchedulingTest, AStopAndAnOfflineCommandAnswerWhileLaunchChecksAreHeld) {
    hold("open zzapp");
    expect_stop_and_volume_answer();

    gate->open();
    for (auto& answer : held_answers) {
        EXPECT_EQ(answer_of(answer), "[neutral/assistant] Successfully launched");
    }
    held_answers.clear();
}

TEST(TypedUrgency, EmergencyAndTaskControlTextsAreUrgentAndNothingElse) {
    struct Case {
        const char* text;
        bool urgent;
    };
    const Case cases[] = {
        {"stop everything", true},     {"please ABORT now", true}, {"  Pause ", true},
        {"what are you doing?", true}, {"never mind", true},       {"pause the music", false},
        {"volume up", false},          {"open notepad", false},    {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_urgent_command(c.text), c.urgent) << c.text;
}

}  // namespace
}  // namespace vh::pipeline
