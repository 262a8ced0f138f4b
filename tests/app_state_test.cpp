#include "app_state.hpp"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "action_bus/browser_control_handler.hpp"
#include "action_bus/desktop_control_handler.hpp"
#include "action_bus/groq_reasoning_handler.hpp"
#include "action_bus/memory_access_handler.hpp"
#include "action_bus/planner_execution_handler.hpp"
#include "action_bus/plugin_execution_handler.hpp"
#include "action_bus/screen_analysis_handler.hpp"
#include "platform/fake/fake_platform.hpp"
#include "support/diag_capture.hpp"
#include "support/recording_app.hpp"
#include "support/temp_dir.hpp"

namespace vh::app_state {
namespace {

namespace fs = std::filesystem;
using action_bus::ActionType;

// A fake platform whose data folder is D = <temp>/vorn_halvex_os.
struct StartFixture {
    test::TempDir local;
    platform::fake::FakePlatform fakes = platform::fake::make_fake_platform();

    StartFixture() { fakes.env->set("LOCALAPPDATA", local.path().string()); }

    fs::path data_folder() const { return local / "vorn_halvex_os"; }

    AppStateOptions options(HandlerSet handlers = HandlerSet::All) const {
        AppStateOptions options;
        options.platform = fakes.platform();
        options.handlers = handlers;
        return options;
    }
};

// The bus's handler of that type as its class; null (and a failure) for another class.
template <class H>
std::shared_ptr<H> handler_as(const action_bus::ActionBus& bus, ActionType type) {
    auto typed = std::dynamic_pointer_cast<H>(bus.handler_for(type));
    EXPECT_NE(typed, nullptr) << action_bus::action_type_name(type);
    return typed;
}

// The plug-in manager's five registration lines, then the bus's line for each handler.
std::vector<std::string> registration_lines(const std::vector<const char*>& types) {
    std::vector<std::string> lines;
    for (const char* plugin : {"BrowserPlugin", "MediaPlugin", "FilePlugin", "DeveloperPlugin",
                               "AutomationPlugin"}) {
        lines.push_back(std::string("PluginManager: Registering plugin: ") + plugin);
    }
    for (const char* type : types) {
        lines.push_back(std::string("ActionBus: Registering handler for ") + type);
    }
    return lines;
}

TEST(AppStateStartup, StartsIdleMonitoringEmptyAndWithoutAGoal) {
    StartFixture fixture;
    test::DiagCapture capture;
    auto built = build_app_state(fixture.options());
    ASSERT_TRUE(built) << built.error();
    const AppState& state = **built;

    EXPECT_EQ(**state.voice_state->lock(), voice::VoiceState::Idle);
    EXPECT_EQ(**state.presence->lock(), consciousness::PresenceState::Monitoring);
    {
        auto conversation = state.conversation->lock();
        ASSERT_TRUE(conversation);
        EXPECT_TRUE((*conversation)->history.empty());
        EXPECT_EQ((*conversation)->turn_count, 0);
        EXPECT_EQ(**conversation, conversation_context::ConversationContext{});
    }
    EXPECT_TRUE((*state.agent_activity->lock())->empty());
    EXPECT_EQ(planner::get_active_goal(state.planner->goal_manager.active_goal()), std::nullopt);
    EXPECT_EQ((*state.plugin_manager->lock())->plugin_names(),
              (std::vector<std::string>{"BrowserPlugin", "MediaPlugin", "FilePlugin",
                                        "DeveloperPlugin", "AutomationPlugin"}));
    EXPECT_TRUE(capture.err_lines().empty());
}

TEST(AppStateStartup, MakesTheStoreAndFindsWhisperInTheDataFolder) {
    StartFixture fixture;
    test::DiagCapture capture;
    auto built = build_app_state(fixture.options());
    ASSERT_TRUE(built) << built.error();
    const fs::path d = fixture.data_folder();
    EXPECT_TRUE(fs::is_regular_file(d / "vorn_halvex_os.db"));
    EXPECT_TRUE(fs::is_directory(d / "bin"));
    EXPECT_EQ((*built)->whisper->program_path(), (d / "bin" / "whisper-cli").string());
    auto db = (*built)->db->lock();
    ASSERT_TRUE(db) << db.error();
}

// Speech to text reaches the platform: its runner runs the recognizer program, and without
// the program its recognizer answers.
TEST(AppStateStartup, SpeechToTextUsesThePlatformsRunnerAndRecognizer) {
    StartFixture fixture;
    auto built = build_app_state(fixture.options());
    ASSERT_TRUE(built) << built.error();
    const voice::WhisperEngine& whisper = *(*built)->whisper;
    const fs::path wav = fixture.local / "input.wav";

    fixture.fakes.recognizer->answer("volume up");
    const auto local = whisper.transcribe(wav);
    ASSERT_TRUE(local) << local.error();
    EXPECT_EQ(*local, "volume up");
    ASSERT_EQ(fixture.fakes.recognizer->calls().size(), 1u);
    EXPECT_EQ(fixture.fakes.recognizer->calls()[0].wav, wav);

    const fs::path d = fixture.data_folder();
    test::write_file(d / "bin" / "whisper-cli", "#!/bin/sh\n");
    test::write_file(d / "models" / "ggml-tiny.bin", "ggml");
    fixture.fakes.process_runner->add_rule(whisper.program_path(), {.out = "open notepad\n"});
    const auto program = whisper.transcribe(wav);
    ASSERT_TRUE(program) << program.error();
    EXPECT_EQ(*program, "open notepad");
    EXPECT_EQ(fixture.fakes.process_runner->calls().size(), 1u);
    EXPECT_EQ(fixture.fakes.recognizer->calls().size(), 1u);
}

TEST(AppStateStartup, HandlersAndCoreShareTheStateObjects) {
    StartFixture fixture;
    test::DiagCapture capture;
    auto built = build_app_state(fixture.options());
    ASSERT_TRUE(built) << built.error();
    const AppState& s = **built;
    const auto& bus = *s.action_bus;
    EXPECT_EQ(bus.db(), s.db);
    EXPECT_EQ(bus.conversation(), s.conversation);

    if (auto h = handler_as<action_bus::DesktopControlHandler>(bus, ActionType::DesktopControl)) {
        EXPECT_EQ(h->db(), s.db);
    }
    if (auto h = handler_as<action_bus::BrowserControlHandler>(bus, ActionType::BrowserControl)) {
        EXPECT_EQ(h->db(), s.db);
        EXPECT_EQ(h->conversation(), s.conversation);
    }
    if (auto h = handler_as<action_bus::MemoryAccessHandler>(bus, ActionType::MemoryAccess)) {
        EXPECT_EQ(h->db(), s.db);
        EXPECT_EQ(h->conversation(), s.conversation);
    }
    if (auto h = handler_as<action_bus::ScreenAnalysisHandler>(bus, ActionType::ScreenAnalysis)) {
        EXPECT_EQ(h->screen_context(), s.screen_context);
        EXPECT_EQ(h->db(), s.db);
        // One vision engine: the handler's questions and the command pipeline's screen text.
        ASSERT_NE(h->vision(), nullptr);
        EXPECT_EQ(h->vision(), s.services->screen_text);
    }
    if (auto h =
            handler_as<action_bus::PlannerExecutionHandler>(bus, ActionType::PlannerExecution)) {
        EXPECT_EQ(h->planner(), s.planner);
        EXPECT_EQ(h->db(), s.db);
    }
    if (auto h = handler_as<action_bus::PluginExecutionHandler>(bus, ActionType::PluginExecution)) {
        EXPECT_EQ(h->plugin_manager(), s.plugin_manager);
    }
    if (auto h = handler_as<action_bus::GroqReasoningHandler>(bus, ActionType::GroqReasoning)) {
        EXPECT_EQ(h->db(), s.db);
    }
    EXPECT_EQ(s.intelligence_core->db(), s.db);
    EXPECT_EQ(s.intelligence_core->conversation(), s.conversation);
    EXPECT_EQ(s.intelligence_core->planner(), s.planner);
}

TEST(AppStateStartup, WorkspaceSnapshotsReadTheDesktopOfTheGivenPlatform) {
    StartFixture fixture;
    const auto editor = fixture.fakes.desktop->add_window(
        {.title = "notes.txt - Editor", .pid = 12, .image_path = "/usr/bin/gedit"});
    ASSERT_TRUE(fixture.fakes.desktop->set_foreground(editor));
    test::DiagCapture capture;
    auto built = build_app_state(fixture.options());
    ASSERT_TRUE(built) << built.error();

    const auto snapshot = (*built)->intelligence_core->context_engine().capture_workspace_context();
    EXPECT_EQ(snapshot.active_window.hwnd, editor);
    EXPECT_EQ(snapshot.active_window.title, "notes.txt - Editor");
    EXPECT_EQ(snapshot.active_window.process_name, "gedit");
    EXPECT_EQ(snapshot.file.active_file, "notes.txt");
}

TEST(AppStateStartup, RegistersTheHandlersOfTheChosenSetInTypeOrder) {
    struct Case {
        HandlerSet set;
        std::vector<const char*> registered;
    };
    const Case cases[] = {
        {HandlerSet::All,
         {"DesktopControl", "BrowserControl", "MemoryAccess", "ScreenAnalysis", "PlannerExecution",
          "PluginExecution", "GroqReasoning"}},
        {HandlerSet::Parley, {"DesktopControl", "BrowserControl", "MemoryAccess"}},
    };
    for (const auto& c : cases) {
        StartFixture fixture;
        test::DiagCapture capture;
        auto built = build_app_state(fixture.options(c.set));
        ASSERT_TRUE(built) << built.error();
        EXPECT_EQ(capture.out_lines(), registration_lines(c.registered));
        for (const ActionType type : action_bus::kActionTypes) {
            const auto name = action_bus::action_type_name(type);
            const bool expected =
                std::find(c.registered.begin(), c.registered.end(), name) != c.registered.end();
            EXPECT_EQ((*built)->action_bus->handler_for(type) != nullptr, expected) << name;
        }
    }
}

// The scenario program's bus too: a request no handler serves reaches the category executors.
TEST(AppStateStartup, AnOpenStoreIsUsedAsItIsAndUnservedRequestsFallBack) {
    StartFixture fixture;
    auto store = open_store((fixture.local / "given.db").string(), fixture.fakes.platform());
    ASSERT_TRUE(store) << store.error();
    AppStateOptions options = fixture.options(HandlerSet::Parley);
    options.store = *store;
    options.database_path = (fixture.local / "never.db").string();
    auto built = build_app_state(options);
    ASSERT_TRUE(built) << built.error();
    EXPECT_EQ((*built)->db, *store);
    EXPECT_FALSE(fs::exists(fixture.local / "never.db"));

    test::RecordingApp app;
    const action_bus::ActionRequest volume_up{ActionType::ScreenAnalysis, "device", "volume_up",
                                              {}, {}, {}};
    EXPECT_EQ((*built)->action_bus->dispatch(volume_up, app.handle()),
              action_bus::ActionResponse::succeeded("Volume increased"));
    EXPECT_EQ(fixture.fakes.volume->keys(),
              (std::vector<platform::fake::VolumeKey>{platform::fake::VolumeKey::Up}));
}

TEST(AppStateStartup, AStoreThatCannotBeOpenedStopsBeforeAnythingElse) {
    StartFixture fixture;
    test::write_file(fixture.data_folder(), "not a folder");  // D is a regular file
    test::DiagCapture capture;
    auto built = build_app_state(fixture.options());
    ASSERT_FALSE(built);
    EXPECT_EQ(built.error().rfind("Failed to initialize SQLite database: ", 0), 0U)
        << built.error();
    EXPECT_GT(built.error().size(), std::string("Failed to initialize SQLite database: ").size());
    EXPECT_TRUE(capture.out_lines().empty());
}

TEST(AppStateStartup, AGivenDatabasePathIsUsed) {
    StartFixture fixture;
    test::DiagCapture capture;
    auto options = fixture.options();
    options.database_path = (fixture.local / "elsewhere.db").string();
    auto built = build_app_state(options);
    ASSERT_TRUE(built) << built.error();
    EXPECT_TRUE(fs::is_regular_file(fixture.local / "elsewhere.db"));
    EXPECT_FALSE(fs::exists(fixture.data_folder() / "vorn_halvex_os.db"));
}

// Websites open on the platform's desktop, and backups go to the data folder its environment
// names, under the time its clock shows.
TEST(AppStateStartup, ThePluginsWorkThroughTheApplicationsPlatform) {
    test::DiagCapture capture;
    StartFixture f;
    auto state = build_app_state(f.options());
    ASSERT_TRUE(state) << state.error();
    Guarded<plugin::PluginManager>& plugins = *(*state)->plugin_manager;

    action_bus::ActionRequest search;
    search.action_id = "search_youtube";
    search.args["query"] = "lo fi";
    EXPECT_EQ(plugin::run_plugin_action(plugins, search),
              action_bus::ActionResponse::succeeded("Searching YouTube for 'lo fi'"));
    using platform::fake::LaunchCall;
    EXPECT_EQ(f.fakes.launcher->calls(),
              (std::vector<LaunchCall>{{LaunchCall::Kind::Open,
                                        "https://www.youtube.com/results?search_query=lo+fi"}}));

    // The plug-in's tab cleaner is the browser engine's: on Linux, with no browser running, it
    // finds nothing.
    action_bus::ActionRequest tabs;
    tabs.action_id = "close_duplicate_tabs";
    EXPECT_EQ(plugin::run_plugin_action(plugins, tabs),
              action_bus::ActionResponse::succeeded("No duplicate tabs were found."));
    if (auto h = handler_as<action_bus::BrowserControlHandler>(*(*state)->action_bus,
                                                               ActionType::BrowserControl)) {
        EXPECT_NE(h->engine(), nullptr);
    }

    action_bus::ActionRequest backup;
    backup.action_id = "backup_workspace";
    EXPECT_TRUE(plugin::run_plugin_action(plugins, backup).success);
    EXPECT_TRUE(fs::is_directory(f.data_folder() / "backups" / "20240101T000000Z"));
}

TEST(AppStateStartup, TtsMutexIsOneProcessWideLock) {
    auto& first = tts_mutex();
    EXPECT_EQ(&first, &tts_mutex());
    auto guard = first.lock();
    EXPECT_TRUE(guard);
}

}  // namespace
}  // namespace vh::app_state
