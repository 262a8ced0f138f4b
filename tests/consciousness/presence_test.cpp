#include "consciousness/presence.hpp"

#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app_state.hpp"
#include "dev_log.hpp"
#include "shell/headless_session.hpp"
#include "support/presence_sounds.hpp"
#include "support/recording_app.hpp"

namespace vh::consciousness {
namespace {

app_state::AppState presence_only_state() {
    app_state::AppState state;
    state.presence = std::make_shared<Guarded<PresenceState>>(PresenceState::Monitoring);
    return state;
}

PresenceState stored(const app_state::AppState& state) {
    auto guard = state.presence->lock();
    EXPECT_TRUE(guard) << guard.error();
    return **guard;
}

// The presence names carried by the recorded "presence-state-change" events, in order.
std::vector<std::string> presence_events(test::RecordingApp& app) {
    std::vector<std::string> names;
    for (const auto& event : app.emits()) {
        EXPECT_EQ(event.name, "presence-state-change");
        EXPECT_EQ(event.payload.size(), 1U) << event.payload.dump();
        names.push_back(event.payload["state"].get<std::string>());
    }
    return names;
}

TEST(Presence, NamesAreTheValueNamesInOrder) {
    const char* expected[] = {"Sleeping", "Listening", "Thinking",
                              "Speaking", "Working",   "Monitoring"};
    static_assert(sizeof(PresenceState) == 1);
    for (std::size_t i = 0; i < std::size(kAllPresenceStates); ++i) {
        EXPECT_EQ(static_cast<std::size_t>(kAllPresenceStates[i]), i);
        EXPECT_EQ(presence_state_name(kAllPresenceStates[i]), expected[i]);
        EXPECT_EQ(presence_state_from_name(expected[i]), kAllPresenceStates[i]);
    }
    EXPECT_EQ(presence_state_from_name("monitoring"), std::nullopt);
}

TEST(Presence, SetStoresAnnouncesAndPlaysEachState) {
    struct Step {
        PresenceState state;
        bool own_thread;  // set on a thread of its own, joined before the next step
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool poisoned;
        PresenceState stored;
        std::vector<std::string> events;
        std::vector<std::string> sounds;
    };
    const Case cases[] = {
        {"same state twice",
         {{PresenceState::Thinking, false}, {PresenceState::Thinking, false}},
         false,
         PresenceState::Thinking,
         {"Thinking", "Thinking"},
         {"Thinking", "Thinking"}},
        {"two threads",
         {{PresenceState::Speaking, true}, {PresenceState::Monitoring, true}},
         false,
         PresenceState::Monitoring,
         {"Speaking", "Monitoring"},
         {"Speaking", "Monitoring"}},
        {"poisoned lock",
         {{PresenceState::Working, false}},
         true,
         PresenceState::Monitoring,
         {},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::PresenceSounds sounds;
        test::RecordingApp app;
        auto state = presence_only_state();
        if (c.poisoned) state.presence->poison_for_test();
        for (const auto& step : c.steps) {
            if (step.own_thread) {
                std::thread([&] { set_presence_state(app.handle(), state, step.state); }).join();
            } else {
                set_presence_state(app.handle(), state, step.state);
            }
        }
        if (!c.poisoned) {
            EXPECT_EQ(stored(state), c.stored);
        }
        EXPECT_EQ(presence_events(app), c.events);
        EXPECT_EQ(sounds.played(*app.fakes.sound_out), c.sounds);
    }
}

TEST(Presence, ConcurrentCallersSendEventsInTheOrderOfTheSounds) {
    test::PresenceSounds sounds;
    test::RecordingApp app;
    auto state = presence_only_state();
    constexpr int kThreads = 8;
    constexpr int kCallsEach = 100;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937 random(static_cast<unsigned>(t) * 7919U + 17U);
            std::uniform_int_distribution<std::size_t> pick(0, std::size(kAllPresenceStates) - 1);
            for (int i = 0; i < kCallsEach; ++i) {
                set_presence_state(app.handle(), state, kAllPresenceStates[pick(random)]);
            }
        });
    }
    for (auto& thread : threads) thread.join();

    const auto events = presence_events(app);
    const auto played = sounds.played(*app.fakes.sound_out);
    ASSERT_EQ(events.size(), static_cast<std::size_t>(kThreads * kCallsEach));
    EXPECT_EQ(events, played);
    EXPECT_EQ(events.back(), presence_state_name(stored(state)));
}

// A synchronous body on the event-loop thread waits for a worker that sets the presence and
// logs an entry: neither call may wait for the loop.
TEST(Presence, WorkerCallsDoNotWaitForABlockedEventLoop) {
    auto state = presence_only_state();
    shell::test::HeadlessSession session;
    session.builder.invoke_handler([&state](shell::InvokeCall call, shell::AppHandle& app) {
        if (call.command != "wait_for_worker") return false;
        std::thread worker([&state, app] {
            set_presence_state(app, state, PresenceState::Working);
            dev_log::log_dev_event(app, "Actions", "info", "from a worker");
        });
        worker.join();
        call.responder.resolve(OrderedJson("done"));
        return true;
    });
    session.start();
    session.send(R"({"id":1,"cmd":"wait_for_worker"})");
    const auto lines = session.output.wait_for(3);
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(lines[0], R"({"event":"presence-state-change","payload":{"state":"Working"}})");
    EXPECT_NE(lines[1].find(R"("event":"dev-log")"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2], R"({"id":1,"ok":true,"value":"done"})");
    EXPECT_EQ(stored(state), PresenceState::Working);
    session.close_input();
    EXPECT_EQ(session.join(), 0);
}

}  // namespace
}  // namespace vh::consciousness
