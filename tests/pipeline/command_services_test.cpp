#include "pipeline/command_services.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "database/store_fixture.hpp"
#include "intelligence/performance_tracker.hpp"
#include "platform/fake/fake_platform.hpp"
#include "support/diag_capture.hpp"
#include "support/fake_speech.hpp"
#include "support/recording_app.hpp"
#include "vision/fake_screen_text_provider.hpp"
#include "voice/tts.hpp"

namespace vh::pipeline {
namespace {

TEST(CommandServices, ProgramServicesUseTheProcessRegistryAndPersonaEngines) {
    test::TestStore store;
    auto db = std::make_shared<Guarded<database::Database>>(store.open());
    const auto fakes = platform::fake::make_fake_platform();
    const auto services = make_program_services(db, nullptr, fakes.platform());
    EXPECT_EQ(services->task_manager.get(), &control::TASK_MANAGER());

    EXPECT_EQ(services->emotion_engine->detect_emotion("I love this!", {}),
              voice::detect_emotion("I love this!", {}));
    EXPECT_EQ(services->emotion_engine->detect_emotion("I love this!", {}).emotion,
              voice::Emotion::Happy);
    EXPECT_EQ(services->voice_manager->get_adapted_phrasing(" Done. ", voice::Emotion::Angry,
                                                            voice::PersonalityMode::Friendly),
              "Hey, let's stay calm. I'm here to support you. Let's tackle it: Done.");
    const voice::SpeechStyle style = services->speech_style->determine_style(
        voice::Emotion::Sad, voice::PersonalityMode::Companion);
    EXPECT_EQ(style,
              voice::determine_style(voice::Emotion::Sad, voice::PersonalityMode::Companion));
    EXPECT_EQ(services->speech_style->format_text_style("Rest, then call.", style),
              "Rest...  then call.");
    conversation_context::ConversationContext after_launch;
    after_launch.last_action = "launch_app";
    const auto correction =
        services->self_improvement->detect_and_handle_correction("no, use firefox", after_launch);
    ASSERT_TRUE(correction.has_value());
    EXPECT_EQ(correction->command, "open firefox");

    test::DiagCapture capture;
    test::RecordingApp app;
    // The swarm: a goal naming no area runs the system check, here on a process runner that
    // knows no program.
    EXPECT_EQ(services->agents->execute_agent_goal(app.handle(), "plan my week", db),
              "AutomationAgent: Failed (Pre-requisite missing: No such file or directory (os "
              "error 2))");
    const auto runs = app.fakes.process_runner->calls();
    ASSERT_EQ(runs.size(), 1U);
    EXPECT_EQ(runs[0].job.program, "git");
    EXPECT_EQ(runs[0].job.args, std::vector<std::string>{"--version"});
    EXPECT_EQ(services->agents->stop_all_agents(), 0U);
    EXPECT_EQ(capture.out_lines().front(),
              "AgentManager: Swarm coordinator received goal: 'plan my week'");
}

TEST(CommandServices, TheAgentsCloseTabsThroughTheGivenCleaner) {
    test::TestStore store;
    auto db = std::make_shared<Guarded<database::Database>>(store.open());
    const auto fakes = platform::fake::make_fake_platform();
    const auto services = make_program_services(
        db, nullptr, fakes.platform(), nullptr,
        []() -> Result<std::string> { return std::string("No duplicate tabs were found."); });
    test::DiagCapture capture;
    test::RecordingApp app;
    EXPECT_EQ(services->agents->execute_agent_goal(app.handle(), "clean my browser tabs", db),
              "BrowserAgent: No duplicate tabs were found.");
}

TEST(CommandServices, TheScreenTextIsTheOneGivenElseAnEmptyScreen) {
    test::TestStore store;
    auto db = std::make_shared<Guarded<database::Database>>(store.open());
    const auto fakes = platform::fake::make_fake_platform();
    auto screen = std::make_shared<vision::fake::FakeScreenTextProvider>("on screen");
    EXPECT_EQ(make_program_services(db, nullptr, fakes.platform(), screen)->screen_text, screen);
    const auto empty = make_program_services(db, nullptr, fakes.platform())->screen_text;
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->capture_screen_text(), "");
}

TEST(CommandServices, OutcomesAndLatenciesReachTheStore) {
    test::TestStore store;
    auto db = std::make_shared<Guarded<database::Database>>(store.open());
    const auto fakes = platform::fake::make_fake_platform();
    const auto services = make_program_services(db, nullptr, fakes.platform());
    services->self_improvement->log_command_outcome("open firefox", true);
    intelligence::performance_tracker::log_latency(**db->lock(), "intent_resolution", 12.0);

    test::RawDb raw = store.raw();
    EXPECT_EQ(raw.rows("SELECT metric_name, value_ms FROM performance_metrics"),
              (test::Rows{{"intent_resolution", "12.0"}}));
    EXPECT_EQ(raw.rows("SELECT command_name, success_count, fail_count FROM "
                       "self_improvement_stats"),
              (test::Rows{{"open firefox", "1", "0"}}));

    // A poisoned store lock is ignored.
    db->poison_for_test();
    services->self_improvement->log_command_outcome("open firefox", false);
}

TEST(CommandServices, SpeechOutputIsSpeakingWhileASentenceIsInWork) {
    test::FakeSpeech speech;
    EXPECT_FALSE(voice::tts::is_speaking());
    speech.hold();
    ASSERT_TRUE(voice::tts::speak("Still talking."));
    ASSERT_TRUE(speech.wait_for_sentences(1));
    EXPECT_TRUE(voice::tts::is_speaking());
    speech.release();
    EXPECT_TRUE(test::FakeSpeech::wait_until_silent());
    EXPECT_FALSE(voice::tts::is_speaking());
}

}  // namespace
}  // namespace vh::pipeline
