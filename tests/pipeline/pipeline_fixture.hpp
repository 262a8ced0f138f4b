#pragma once
// A state for the command executors: the bus fixture's store, context and recording application,
// an empty plug-in manager, fake services, a resolver answering `resolved`, a scripted language
// model and fixed snapshot and screen-text providers; and the same state managed by an
// application of its own.

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "action_bus/bus_fixture.hpp"
#include "app_state.hpp"
#include "environment_awareness/fake_snapshot_provider.hpp"
#include "pipeline/resolved_command_pipeline.hpp"
#include "pipeline/single_command.hpp"
#include "shell/app.hpp"
#include "shell/headless/headless_backend.hpp"
#include "shell/headless/recording_backend.hpp"
#include "support/fake_command_services.hpp"
#include "support/fake_language_model.hpp"
#include "support/fake_speech.hpp"
#include "vision/fake_screen_text_provider.hpp"

namespace vh::test {

// A state over the bus fixture's store and context, with fake services and a resolver that
// answers `resolved` (none: nothing understood).
class PipelineTest : public action_bus::test::BusFixture {
protected:
    PipelineTest() {
        state.db = db;
        state.conversation = conversation;
        state.action_bus = bus;
        state.plugin_manager = std::make_shared<Guarded<plugin::PluginManager>>(
            std::vector<plugin::SharedPlugin>{});
        state.services = fakes.bundle();
        state.services->resolver = resolver;
        state.services->language_models = models;
        state.services->snapshots = snapshots;
        state.services->screen_text = screen_text;
    }

    void answer_with(action_bus::ActionType type, action_bus::ActionResponse response) {
        handler = action_bus::test::answering(std::move(response));
        bus->register_handler(type, handler);
    }

    pipeline::CommandResult run(std::string_view text) {
        return pipeline::execute_single_command(
            conversation_context::ResolvedCommand::plain(text), state, app.handle());
    }

    std::shared_ptr<action_bus::ActionBus> bus =
        std::make_shared<action_bus::ActionBus>(db, conversation, app.fakes.clock, seams());
    std::optional<action_bus::ActionRequest> resolved;
    std::shared_ptr<FakeResolver> resolver = std::make_shared<FakeResolver>(
        [this](const conversation_context::ResolvedCommand&) { return resolved; });
    std::shared_ptr<vh::test::FakeLanguageModelFactory> models =
        std::make_shared<vh::test::FakeLanguageModelFactory>();
    std::shared_ptr<environment_awareness::fake::FakeSnapshotProvider> snapshots =
        std::make_shared<environment_awareness::fake::FakeSnapshotProvider>();
    std::shared_ptr<vision::fake::FakeScreenTextProvider> screen_text =
        std::make_shared<vision::fake::FakeScreenTextProvider>("screen words");
    std::shared_ptr<action_bus::test::ScriptedHandler> handler;
    FakeCommandServices fakes;
    app_state::AppState state;
};

// The same state shared behind an application of its own, so that the work the pipeline leaves
// to other threads (reply speech, memory capture) finds it through the handle; presence starts
// Monitoring and the voice Idle; speech goes to a recording sentence player. Reply threads have
// ended when a test ends.
class ManagedPipelineTest : public PipelineTest {
protected:
    ManagedPipelineTest() {
        shared->presence = std::make_shared<Guarded<consciousness::PresenceState>>(
            consciousness::PresenceState::Monitoring);
        shared->voice_state =
            std::make_shared<Guarded<voice::VoiceState>>(voice::VoiceState::Idle);
    }
    ~ManagedPipelineTest() override {
        speech.release();
        pipeline::wait_for_reply_threads();
        pipeline::set_reply_speech_settings({});
    }

    std::vector<shell::headless::EmittedEvent> emitted(std::string_view name) {
        std::vector<shell::headless::EmittedEvent> found;
        for (auto& event : shell::headless::recorded_emits(managed->handle())) {
            if (event.name == name) found.push_back(std::move(event));
        }
        return found;
    }

    test::FakeSpeech speech;
    std::shared_ptr<app_state::AppState> shared = std::make_shared<app_state::AppState>(state);
    std::unique_ptr<shell::App> managed = [this] {
        auto built = shell::Builder(app.fakes.platform(), shell::headless::recording_backend())
                         .manage(shared)
                         .build(*shell::build_context());
        if (!built) throw std::runtime_error(built.error());
        return std::move(*built);
    }();
};

inline action_bus::ActionRequest launch(std::map<std::string, std::string> args) {
    return {action_bus::ActionType::DesktopControl, "app", "launch_app", std::move(args), {}, {}};
}

}  // namespace vh::test
