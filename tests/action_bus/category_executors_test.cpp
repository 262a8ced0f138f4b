// The category executors by category and action id, over the fake platform.

#include "action_bus/category_executors.hpp"

#include <gtest/gtest.h>

#include <map>
#include <stop_token>
#include <string>
#include <vector>

#include "action_bus/action_handler.hpp"
#include "executor_fixture.hpp"
#include "support/fake_speech.hpp"
#include "voice/tts.hpp"

namespace vh::action_bus::test {
namespace {

using platform::fake::AppsCall;
using platform::fake::FakeWindow;
using platform::fake::LaunchCall;
using platform::fake::VolumeKey;

using CategoryExecutorsTest = ExecutorFixture;

TEST_F(CategoryExecutorsTest, TheCategoryIsComparedExactly) {
    for (const char* category : {"App", "apps", "", "memory", " app"}) {
        EXPECT_EQ(run(request(category, "launch_app", {{"app_name", "chrome"}})),
                  ActionResponse::failed(std::string("Unknown action category: ") + category));
    }
    EXPECT_TRUE(fakes.apps->calls().empty());
    EXPECT_TRUE(fakes.launcher->calls().empty());
}

TEST_F(CategoryExecutorsTest, EachExecutorRefusesTheActionIdsItDoesNotKnow) {
    struct Case {
        const char* category;
        const char* action_id;
        const char* error;
    };
    const Case cases[] = {
        {"app", "hide_app", "Unsupported app action: hide_app"},
        {"app", "Launch_App", "Unsupported app action: Launch_App"},
        {"file", "open_file", "Unsupported file action: open_file"},
        {"device", "brightness_up", "Unsupported device action: brightness_up"},
        {"system", "volume_up", "Unsupported system action: volume_up"},
        {"browser", "back", "Unsupported browser action: back"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(request(c.category, c.action_id)), ActionResponse::failed(c.error))
            << c.action_id;
    }
}

TEST_F(CategoryExecutorsTest, TheVolumeVerbsSendTheirKeyAndReportWhetherItWent) {
    struct Case {
        const char* action_id;
        VolumeKey key;
        const char* success;
    };
    const Case cases[] = {{"volume_up", VolumeKey::Up, "Volume increased"},
                          {"volume_down", VolumeKey::Down, "Volume decreased"},
                          {"mute_volume", VolumeKey::Mute, "Volume muted/unmuted"}};
    std::vector<VolumeKey> keys;
    for (const auto& c : cases) {
        EXPECT_EQ(run(request("device", c.action_id)), ActionResponse::succeeded(c.success));
        keys.push_back(c.key);
    }
    EXPECT_EQ(fakes.volume->keys(), keys);

    fakes.volume->fail("no display");
    EXPECT_EQ(run(request("device", "volume_up")),
              ActionResponse::failed("Failed to send volume key: no display"));
    services.platform.volume = nullptr;
    EXPECT_EQ(run(request("device", "mute_volume")),
              ActionResponse::failed("Failed to send volume key: volume keys are not available"));
}

TEST_F(CategoryExecutorsTest, AppVerbsReplyWithTheNameOrTheErrorText) {
    fakes.desktop->add_window(FakeWindow{.title = "Back"});
    const auto front = fakes.desktop->add_window(FakeWindow{.title = "Front"});
    fakes.desktop->add_window(FakeWindow{.title = ""});

    struct Case {
        const char* action_id;
        std::map<std::string, std::string> args;
        ActionResponse reply;
    };
    const Case cases[] = {
        {"focus_app", {}, ActionResponse::succeeded("Focused ")},
        {"maximize_app", {{"app_name", "back"}}, ActionResponse::succeeded("Maximized back")},
        {"minimize_app", {{"app_name", "zzz"}},
         ActionResponse::failed("Window for app 'zzz' not found")},
        {"close_app", {{"app_name", "spotify"}},
         ActionResponse::failed("Failed to close spotify: Failed to terminate process "
                                "Spotify.exe")},
        {"close_app", {}, ActionResponse::failed("Missing app_name to close")},
        {"close_app", {{"app_name", ""}}, ActionResponse::failed("Missing app_name to close")},
        {"launch_app", {}, ActionResponse::failed("Missing app_name argument")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(request("app", c.action_id, c.args)), c.reply) << c.action_id;
    }
    EXPECT_EQ(fakes.desktop->foreground(), front);
    EXPECT_EQ(fakes.apps->calls_of(AppsCall::Kind::Kill),
              std::vector<std::string>{"Spotify.exe"});
    EXPECT_TRUE(fakes.apps->calls_of(AppsCall::Kind::Start).empty());

    fakes.apps->set_kill_result(2);
    EXPECT_EQ(run(request("app", "close_app", {{"app_name", "Spotify"}})),
              ActionResponse::succeeded("Closed Spotify"));
}

TEST_F(CategoryExecutorsTest, SearchFileAnswersTheFixedFolder) {
    EXPECT_EQ(run(request("file", "search_file")),
              ActionResponse::succeeded("Found file match for '' at ~/projects/vorn_halvex_os"));
    EXPECT_EQ(run(request("file", "search_file", {{"filename", "a.txt"}, {"url", "x"}})),
              ActionResponse::succeeded(
                  "Found file match for 'a.txt' at ~/projects/vorn_halvex_os"));
}

TEST_F(CategoryExecutorsTest, SystemVerbsPassTheirErrorsIntoTheirSentences) {
    EXPECT_EQ(run(request("system", "resume_speech")), ActionResponse::succeeded(""));
    speech->error = "busy";
    EXPECT_EQ(run(request("system", "resume_speech")),
              ActionResponse::failed("Failed to resume speech: busy"));
    EXPECT_EQ(speech->resumes, 2);

    EXPECT_EQ(run(request("system", "sleep_system")),
              ActionResponse::succeeded("System sent to sleep"));
    EXPECT_EQ(run(request("system", "lock_system")),
              ActionResponse::succeeded("Workstation locked successfully"));
    EXPECT_EQ(fakes.power->runs(), std::vector<platform::PowerOp>{platform::PowerOp::Suspend});

    fakes.power->set_result(platform::PowerOp::Suspend, 1);
    fakes.power->set_lock_result(false);
    fakes.power->set_result(platform::PowerOp::LockFallback, err("E"));
    EXPECT_EQ(run(request("system", "sleep_system")),
              ActionResponse::failed("Failed to suspend system: Failed to suspend system"));
    EXPECT_EQ(run(request("system", "lock_system")),
              ActionResponse::failed("Failed to lock workstation: E"));
}

TEST_F(CategoryExecutorsTest, ResumeSpeechReachesTheSpeechOutputByDefault) {
    const CategoryServices real = make_category_services(fakes.platform());
    vh::test::FakeSpeech output;
    output.hold();
    ASSERT_TRUE(voice::tts::speak("First. Second."));
    ASSERT_TRUE(output.wait_for_sentences(1));
    voice::tts::stop();  // "Second." waits for a resume
    output.release();
    EXPECT_EQ(output.spoken(), (std::vector<std::string>{"First."}));
    EXPECT_EQ(ActionBus::execute_system_action_static(request("system", "resume_speech"), real),
              ActionResponse::succeeded(""));
    EXPECT_EQ(output.spoken(), (std::vector<std::string>{"First.", "Second."}));
}

TEST_F(CategoryExecutorsTest, OpenWebsiteOpensTheArgumentAsGivenInTheReply) {
    EXPECT_EQ(run(request("browser", "open_website")),
              ActionResponse::failed("Missing url argument"));
    EXPECT_EQ(run(request("browser", "open_website", {{"url", "youtube"}})),
              ActionResponse::succeeded("Opened browser tab to youtube"));
    EXPECT_EQ(fakes.launcher->calls(),
              (std::vector<LaunchCall>{{LaunchCall::Kind::Open, "https://www.youtube.com"}}));
    fakes.launcher->fail("E");
    EXPECT_EQ(run(request("browser", "open_website", {{"url", "youtube"}})),
              ActionResponse::failed("Failed to open website: E"));
}

TEST_F(CategoryExecutorsTest, AStopRequestedBeforeTheSideEffectCancelsIt) {
    fakes.desktop->add_window(FakeWindow{.title = "Editor"});
    std::stop_source stop;
    stop.request_stop();
    const StopTokenScope scope(stop.get_token());

    const ActionRequest requests[] = {
        request("app", "launch_app", {{"app_name", "chrome"}}),
        request("app", "close_app", {{"app_name", "chrome"}}),
        request("app", "focus_app", {{"app_name", "editor"}}),
        request("app", "maximize_app", {{"app_name", "editor"}}),
        request("app", "minimize_app", {{"app_name", "editor"}}),
        request("device", "volume_up"),
        request("system", "sleep_system"),
        request("system", "lock_system"),
        request("system", "resume_speech"),
        request("browser", "open_website", {{"url", "youtube"}}),
    };
    for (const auto& r : requests) {
        EXPECT_EQ(run(r), ActionResponse::failed("Action cancelled")) << r.action_id;
    }
    EXPECT_TRUE(fakes.apps->calls().empty());
    EXPECT_TRUE(fakes.launcher->calls().empty());
    EXPECT_TRUE(fakes.volume->keys().empty());
    EXPECT_TRUE(fakes.power->runs().empty());
    EXPECT_EQ(fakes.power->lock_calls(), 0);
    EXPECT_EQ(speech->resumes, 0);
    EXPECT_FALSE(fakes.desktop->window(1)->maximised);
    EXPECT_TRUE(capture.out_lines().empty());
}

TEST_F(CategoryExecutorsTest, TheMemberTwinsOnlyForward) {
    ActionBus bus(nullptr, nullptr, std::make_shared<platform::fake::FakeClock>());
    fakes.apps->set_kill_result(1);
    EXPECT_EQ(bus.execute_app_action(request("app", "close_app", {{"app_name", "code"}}),
                                     services),
              ActionResponse::succeeded("Closed code"));
    EXPECT_EQ(bus.execute_file_action(request("file", "search_file"), services),
              ActionResponse::succeeded("Found file match for '' at ~/projects/vorn_halvex_os"));
    EXPECT_EQ(bus.execute_device_action(request("device", "mute_volume"), services),
              ActionResponse::succeeded("Volume muted/unmuted"));
    EXPECT_EQ(bus.execute_system_action(request("system", "lock_system"), services),
              ActionResponse::succeeded("Workstation locked successfully"));
    EXPECT_EQ(bus.execute_browser_action(request("browser", "back"), services),
              ActionResponse::failed("Unsupported browser action: back"));
    // The twins do not look at the category: the executor is already chosen.
    EXPECT_EQ(bus.execute_device_action(request("app", "volume_up"), services),
              ActionResponse::succeeded("Volume increased"));
}

}  // namespace
}  // namespace vh::action_bus::test
