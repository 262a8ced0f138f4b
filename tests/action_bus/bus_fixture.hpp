#pragma once
// A bus over a temporary store, a conversation context, the recording application (whose fake
// clock the bus uses) and a diagnostics capture, with scripted handlers and readers for what a
// dispatch leaves behind: events, developer-log entries, history turns and table rows.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "action_bus/action_bus.hpp"
#include "database/store_fixture.hpp"
#include "support/diag_capture.hpp"
#include "support/recording_app.hpp"

namespace vh::action_bus::test {

using Script = std::function<HandlerResult(const ActionRequest&, shell::AppHandle&)>;

// Counts its calls, keeps the requests it saw and answers by its script.
class ScriptedHandler final : public ActionHandler {
public:
    explicit ScriptedHandler(Script script) : script_(std::move(script)) {}

    HandlerResult execute(const ActionRequest& request, shell::AppHandle& app) override {
        ++calls;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            seen_.push_back(request);
        }
        return script_(request, app);
    }

    std::vector<ActionRequest> seen() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_;
    }

    std::atomic<int> calls{0};

private:
    Script script_;
    mutable std::mutex mutex_;
    std::vector<ActionRequest> seen_;
};

inline std::shared_ptr<ScriptedHandler> answering(ActionResponse response) {
    return std::make_shared<ScriptedHandler>(
        [response](const ActionRequest&, shell::AppHandle&) {
            return HandlerResult::ready(response);
        });
}

// A pending answer that never comes.
inline std::shared_ptr<ScriptedHandler> never_answering() {
    auto answer = std::make_shared<PendingResponse>();
    return std::make_shared<ScriptedHandler>(
        [answer](const ActionRequest&, shell::AppHandle&) {
            return HandlerResult::pending(answer);
        });
}

// Holds each call until release() or until the dispatch's stop token fires (ten seconds at
// most, so a broken test cannot hang), then answers; records that a call began and whether it
// ended by the stop.
class HoldingHandler final : public ActionHandler {
public:
    explicit HoldingHandler(ActionResponse answer) : answer_(std::move(answer)) {}

    HandlerResult execute(const ActionRequest&, shell::AppHandle&) override {
        const std::stop_token stop = current_stop_token();
        started_ = true;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!released_ && !stop.stop_requested() && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        saw_stop_ = stop.stop_requested();
        return HandlerResult::ready(answer_);
    }

    void release() { released_ = true; }
    bool started() const { return started_.load(); }
    bool saw_stop() const { return saw_stop_.load(); }

private:
    ActionResponse answer_;
    std::atomic<bool> started_{false};
    std::atomic<bool> released_{false};
    std::atomic<bool> saw_stop_{false};
};

inline ActionRequest chrome_request() {
    return {ActionType::DesktopControl, "app", "launch_app", {{"app_name", "chrome"}}, {}, {}};
}

// The three action events of a successful "open chrome", as action_events() shows them.
inline const std::string kChromeStart =
    R"(action-start {"action_type":"DesktopControl","category":"app",)"
    R"("action_id":"launch_app"})";
inline const std::string kChromeExecution =
    R"(action-execution {"success":true,"output":"Successfully launched chrome",)"
    R"("error":null})";
inline const std::string kChromeComplete =
    R"(action-complete {"action_id":"launch_app","success":true,"error":null})";

class BusFixture : public ::testing::Test {
protected:
    BusSeams seams(rt::Runtime* runtime = nullptr) {
        return BusSeams{[this](const ActionRequest& request) {
                            ++fallback_calls;
                            return ActionResponse::failed("fallback " + request.category);
                        },
                        runtime};
    }

    vh::test::TestStore store;
    database::SharedDatabase db =
        std::make_shared<Guarded<database::Database>>(store.open());
    vh::test::RawDb raw = store.raw();
    SharedConversation conversation =
        std::make_shared<Guarded<conversation_context::ConversationContext>>();
    vh::test::RecordingApp app;
    vh::test::DiagCapture capture;
    std::atomic<int> fallback_calls{0};

    // "name payload" of every event but the developer-log entries.
    std::vector<std::string> action_events() {
        std::vector<std::string> lines;
        for (const auto& event : app.emits()) {
            if (event.name != "dev-log") lines.push_back(event.name + " " + event.payload.dump());
        }
        return lines;
    }

    // "tab level message" of every developer-log entry.
    std::vector<std::string> dev_entries() {
        std::vector<std::string> lines;
        for (const auto& event : app.emits()) {
            if (event.name != "dev-log") continue;
            lines.push_back(event.payload["tab"].get<std::string>() + " " +
                            event.payload["level"].get<std::string>() + " " +
                            event.payload["message"].get<std::string>());
        }
        return lines;
    }

    vh::test::Rows executions() {
        return raw.rows(
            "SELECT task_name, command, output, success, error_msg, duration_ms, retries"
            " FROM task_executions ORDER BY id");
    }
};

}  // namespace vh::action_bus::test
