#include "action_bus/plugin_execution_handler.hpp"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "action_bus/bus_fixture.hpp"
#include "plugin/built_ins.hpp"

namespace vh::action_bus {
namespace {

// Takes every request whose action id is in its list and answers with its scripted response.
class ScriptedPlugin final : public plugin::Plugin {
public:
    ScriptedPlugin(std::string name, std::vector<std::string> takes, ActionResponse answer)
        : name_(std::move(name)), takes_(std::move(takes)), answer_(std::move(answer)) {}

    std::string name() const override { return name_; }
    std::vector<intelligence::CommandDefinition> commands() const override { return {}; }
    bool can_handle(const ActionRequest& request) const override {
        ++asked;
        for (const auto& id : takes_) {
            if (id == request.action_id) return true;
        }
        return false;
    }
    ActionResponse execute(const ActionRequest& /*request*/) const override {
        ++executed;
        return answer_;
    }

    mutable std::atomic<int> asked{0};
    mutable std::atomic<int> executed{0};

private:
    std::string name_;
    std::vector<std::string> takes_;
    ActionResponse answer_;
};

ActionRequest plugin_request(std::string action_id) {
    return {ActionType::PluginExecution, "plugin", std::move(action_id), {}, {}, {}};
}

class PluginHandlerTest : public test::BusFixture {};

TEST_F(PluginHandlerTest, TheFirstRegisteredTakerAnswersUnchanged) {
    const ActionResponse answers[] = {ActionResponse::succeeded("A did it"),
                                      ActionResponse::failed("E")};
    for (const ActionResponse& answer : answers) {
        auto a = std::make_shared<ScriptedPlugin>("A", std::vector<std::string>{"x"}, answer);
        auto b = std::make_shared<ScriptedPlugin>("B", std::vector<std::string>{"x"},
                                                  ActionResponse::succeeded("B"));
        auto manager = std::make_shared<Guarded<plugin::PluginManager>>(
            std::vector<plugin::SharedPlugin>{a, b});
        PluginExecutionHandler handler(manager);
        capture.clear();  // the registration lines

        const auto result = handler.execute(plugin_request("x"), app.handle());
        ASSERT_TRUE(result.is_ready());
        EXPECT_EQ(result.response(), answer);
        EXPECT_EQ(capture.out_lines(),
                  std::vector<std::string>{"PluginManager: Routing action to plugin: A"});
        EXPECT_EQ(b->asked.load(), 0);
        EXPECT_EQ(b->executed.load(), 0);

        EXPECT_EQ(handler.execute(plugin_request("foo"), app.handle()).wait(),
                  ActionResponse::failed("No plugin could handle request: foo"));
        manager->poison_for_test();
        EXPECT_EQ(handler.execute(plugin_request("x"), app.handle()).wait(),
                  ActionResponse::failed("Failed to lock plugin manager"));
        EXPECT_EQ(a->executed.load(), 1);
    }
}

TEST_F(PluginHandlerTest, TheBusRunsTheBuiltInPlugins) {
    ActionBus bus(db, conversation, app.fakes.clock, seams());
    plugin::BuiltInOptions options;
    options.browser.open_website = [](std::string_view) -> Result<void> {
        return err("opening is off in tests");
    };
    bus.register_handler(ActionType::PluginExecution,
                         std::make_shared<PluginExecutionHandler>(
                             std::make_shared<Guarded<plugin::PluginManager>>(
                                 plugin::built_in_plugins(std::move(options)))));
    EXPECT_EQ(bus.dispatch(plugin_request("play_music"), app.handle()),
              ActionResponse::succeeded("Media playback control: Play"));
}

}  // namespace
}  // namespace vh::action_bus
