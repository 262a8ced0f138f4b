// The plug-in manager and the fixed answers of the media plug-in: registration, the combined
// command list, routing, data queries and the plug-in action handler's contract. The file and
// automation plug-ins, which work on folders, have their own tests.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "action_bus/plugin_execution_handler.hpp"
#include "plugin.hpp"
#include "plugin/built_ins.hpp"
#include "support/diag_capture.hpp"
#include "support/recording_app.hpp"

namespace vh::plugin {
namespace {

using Args = std::map<std::string, std::string>;

const std::vector<std::string> kBuiltInNames = {"BrowserPlugin", "MediaPlugin", "FilePlugin",
                                                "DeveloperPlugin", "AutomationPlugin"};

ActionRequest request_for(std::string action_id, Args args = {}) {
    ActionRequest request;
    request.action_type = action_bus::ActionType::PluginExecution;
    request.category = "plugin";
    request.action_id = std::move(action_id);
    request.args = std::move(args);
    return request;
}

std::vector<std::string> registration_lines(const std::vector<std::string>& names) {
    std::vector<std::string> lines;
    for (const auto& name : names) lines.push_back("PluginManager: Registering plugin: " + name);
    return lines;
}

// A manager whose browser plug-in cannot reach the desktop: the tests never open anything.
PluginManager quiet_manager() {
    BuiltInOptions options;
    options.browser.open_website = [](std::string_view) -> Result<void> {
        return err("opening is off in tests");
    };
    return PluginManager(built_in_plugins(std::move(options)));
}

TEST(PluginManager, NewRegistersTheFiveBuiltInsInOrder) {
    test::DiagCapture capture;
    const PluginManager manager;
    EXPECT_EQ(capture.out_lines(), registration_lines(kBuiltInNames));
    EXPECT_EQ(manager.plugin_names(), kBuiltInNames);
    EXPECT_TRUE(capture.err_lines().empty());
}

TEST(PluginManager, GetCommandsIsTheTenDefinitionsInRegistrationOrder) {
    test::DiagCapture capture;
    const std::vector<CommandDefinition> expected = {
        {"close_duplicate_tabs",
         "close duplicate tabs",
         {"remove duplicate tabs", "clean duplicate tabs"}},
        {"search_youtube", "search youtube", {"youtube search", "search youtube for"}},
        {"play_music", "play music", {"resume music", "play songs"}},
        {"pause_music", "pause music", {"stop music", "pause songs"}},
        {"skip_track", "skip track", {"next song", "skip song", "next track"}},
        {"zip_folder", "zip folder", {"compress folder", "zip directory"}},
        {"unzip_file", "unzip file", {"extract zip", "uncompress file"}},
        {"git_status", "git status", {"check git", "git status check"}},
        {"cargo_test", "run cargo test", {"cargo test", "run tests", "check compile"}},
        {"backup_workspace", "backup workspace", {"backup project", "backup files"}},
    };
    EXPECT_EQ(PluginManager().get_commands(), expected);
    EXPECT_TRUE(PluginManager(std::vector<SharedPlugin>{}).get_commands().empty());
}

TEST(PluginManager, TryExecuteRoutesByExactIntentName) {
    test::DiagCapture capture;
    const PluginManager manager = quiet_manager();
    capture.clear();
    EXPECT_EQ(manager.try_execute(request_for("play_music")),
              ActionResponse::succeeded("Media playback control: Play"));
    EXPECT_EQ(capture.out_lines(),
              std::vector<std::string>{"PluginManager: Routing action to plugin: MediaPlugin"});

    capture.clear();
    EXPECT_EQ(manager.try_execute(request_for("Play_music")), std::nullopt);
    EXPECT_EQ(manager.try_execute(request_for("play_music ")), std::nullopt);
    EXPECT_TRUE(capture.out_lines().empty());
}

// Counts its executions and answers with its label, so the winner of a shared intent shows.
class LabelPlugin final : public Plugin {
public:
    explicit LabelPlugin(std::string label) : label_(std::move(label)) {}
    std::string name() const override { return "LabelPlugin"; }
    std::vector<CommandDefinition> commands() const override { return {{"tag", "tag it", {}}}; }
    bool can_handle(const ActionRequest& request) const override {
        return request.action_id == "tag";
    }
    ActionResponse execute(const ActionRequest&) const override {
        ++runs;
        return ActionResponse::succeeded(label_);
    }
    mutable int runs = 0;

private:
    std::string label_;
};

TEST(PluginManager, APluginRegisteredTwiceIsKeptTwiceAndTheFirstWins) {
    test::DiagCapture capture;
    auto first = std::make_shared<LabelPlugin>("first");
    auto second = std::make_shared<LabelPlugin>("second");
    PluginManager manager(std::vector<SharedPlugin>{});
    manager.register_plugin(first);
    manager.register_plugin(first);
    manager.register_plugin(second);
    EXPECT_EQ(manager.plugins().size(), 3U);
    EXPECT_EQ(manager.get_commands().size(), 3U);
    EXPECT_EQ(capture.out_lines(),
              registration_lines({"LabelPlugin", "LabelPlugin", "LabelPlugin"}));

    EXPECT_EQ(manager.try_execute(request_for("tag")), ActionResponse::succeeded("first"));
    EXPECT_EQ(first->runs, 1);
    EXPECT_EQ(second->runs, 0);
}

TEST(PluginManager, QueryDataAnswersOnlyTheExactBrowserQuery) {
    test::DiagCapture capture;
    const PluginManager manager;
    const Json browsers =
        Json::parse(R"({"supported_browsers":["chrome","edge","brave","firefox"]})");
    EXPECT_EQ(manager.query_data("browser_info"), browsers);
    EXPECT_EQ(dump_compact(*manager.query_data("browser_info")),
              R"({"supported_browsers":["chrome","edge","brave","firefox"]})");
    EXPECT_EQ(manager.query_data("browser_info "), std::nullopt);
    EXPECT_EQ(manager.query_data("Browser_info"), std::nullopt);
    EXPECT_EQ(make_media_plugin()->provide_data("browser_info"), std::nullopt);
}

TEST(BuiltInPlugins, FixedAnswers) {
    struct Case {
        const char* action_id;
        Args args;
        const char* output;
    };
    const Case cases[] = {
        {"play_music", {}, "Media playback control: Play"},
        {"pause_music", {}, "Media playback control: Pause"},
        {"skip_track", {}, "Media playback control: Skip"},
    };
    test::DiagCapture capture;
    const PluginManager manager = quiet_manager();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action_id);
        EXPECT_EQ(manager.try_execute(request_for(c.action_id, c.args)),
                  ActionResponse::succeeded(c.output));
    }
}

TEST(BuiltInPlugins, EachRefusesAnActionOutsideItsTableByName) {
    test::DiagCapture capture;
    const PluginManager manager = quiet_manager();
    for (const SharedPlugin& plugin : manager.plugins()) {
        SCOPED_TRACE(plugin->name());
        const ActionRequest request = request_for("Play_music");
        EXPECT_FALSE(plugin->can_handle(request));
        EXPECT_EQ(plugin->execute(request),
                  ActionResponse::failed("Unsupported " + plugin->name() + " action: Play_music"));
    }
}

TEST(BuiltInPlugins, EachTakesExactlyTheIntentsOfItsOwnTable) {
    test::DiagCapture capture;
    const PluginManager manager = quiet_manager();
    for (const SharedPlugin& plugin : manager.plugins()) {
        for (const CommandDefinition& command : manager.get_commands()) {
            bool own = false;
            for (const CommandDefinition& mine : plugin->commands()) own |= mine == command;
            EXPECT_EQ(plugin->can_handle(request_for(command.intent)), own)
                << plugin->name() << " " << command.intent;
        }
    }
}

TEST(RunPluginAction, PoisonedLockAndNoTakerAnswerTheirFailures) {
    test::DiagCapture capture;
    Guarded<PluginManager> manager(quiet_manager());
    EXPECT_EQ(run_plugin_action(manager, request_for("foo")),
              ActionResponse::failed("No plugin could handle request: foo"));
    EXPECT_EQ(run_plugin_action(manager, request_for("skip_track")),
              ActionResponse::succeeded("Media playback control: Skip"));
    manager.poison_for_test();
    EXPECT_EQ(run_plugin_action(manager, request_for("skip_track")),
              ActionResponse::failed("Failed to lock plugin manager"));
}

TEST(RunPluginAction, TheHandlerAnswersReadyWithThePluginsResponseUnchanged) {
    test::DiagCapture capture;
    auto manager = std::make_shared<Guarded<PluginManager>>(quiet_manager());
    action_bus::PluginExecutionHandler handler(manager);
    test::RecordingApp app;
    struct Case {
        const char* action_id;
        ActionResponse response;
    };
    const Case cases[] = {
        {"pause_music", ActionResponse::succeeded("Media playback control: Pause")},
        {"search_youtube", ActionResponse::failed("Missing search query")},
        {"foo", ActionResponse::failed("No plugin could handle request: foo")},
    };
    for (const Case& c : cases) {
        const auto result = handler.execute(request_for(c.action_id), app.handle());
        ASSERT_TRUE(result.is_ready()) << c.action_id;
        EXPECT_EQ(result.response(), c.response) << c.action_id;
    }
    manager->poison_for_test();
    EXPECT_EQ(handler.execute(request_for("pause_music"), app.handle()).wait(),
              ActionResponse::failed("Failed to lock plugin manager"));
    EXPECT_TRUE(app.emits().empty());
}

}  // namespace
}  // namespace vh::plugin
