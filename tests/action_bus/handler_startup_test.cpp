// The handlers as start-up registers them.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "action_bus/desktop_control_handler.hpp"
#include "action_bus/groq_reasoning_handler.hpp"
#include "action_bus/memory_access_handler.hpp"
#include "action_bus/planner_execution_handler.hpp"
#include "action_bus/plugin_execution_handler.hpp"
#include "app_state.hpp"
#include "platform/fake/fake_platform.hpp"
#include "support/diag_capture.hpp"
#include "support/recording_app.hpp"
#include "support/temp_dir.hpp"

namespace vh::action_bus {
namespace {

struct Started {
    test::TempDir local;
    platform::fake::FakePlatform fakes = platform::fake::make_fake_platform();
    test::DiagCapture capture;
    std::shared_ptr<app_state::AppState> state;

    explicit Started(app_state::HandlerSet set, const char* project_dir = nullptr) {
        fakes.env->set("LOCALAPPDATA", local.path().string());
        if (project_dir != nullptr) fakes.env->set("VH_PROJECT_DIR", project_dir);
        app_state::AppStateOptions options;
        options.platform = fakes.platform();
        options.handlers = set;
        auto built = app_state::build_app_state(options);
        if (!built) throw std::runtime_error(built.error());
        state = std::move(*built);
    }

    template <class H>
    std::shared_ptr<H> handler(ActionType type) const {
        return std::dynamic_pointer_cast<H>(state->action_bus->handler_for(type));
    }
};

TEST(HandlerStartup, RegistersTheWorkingHandlers) {
    const Started all(app_state::HandlerSet::All);
    EXPECT_NE(all.handler<DesktopControlHandler>(ActionType::DesktopControl), nullptr);
    EXPECT_NE(all.handler<MemoryAccessHandler>(ActionType::MemoryAccess), nullptr);
    EXPECT_NE(all.handler<PlannerExecutionHandler>(ActionType::PlannerExecution), nullptr);
    EXPECT_NE(all.handler<PluginExecutionHandler>(ActionType::PluginExecution), nullptr);
    EXPECT_NE(all.handler<GroqReasoningHandler>(ActionType::GroqReasoning), nullptr);

    const Started parley(app_state::HandlerSet::Parley);
    EXPECT_NE(parley.handler<DesktopControlHandler>(ActionType::DesktopControl), nullptr);
    EXPECT_NE(parley.handler<MemoryAccessHandler>(ActionType::MemoryAccess), nullptr);
    EXPECT_EQ(parley.state->action_bus->handler_for(ActionType::PlannerExecution), nullptr);
}

TEST(HandlerStartup, TheProjectFolderIsResolvedOnce) {
    const Started configured(app_state::HandlerSet::All, "/t/proj");
    EXPECT_EQ(configured.handler<MemoryAccessHandler>(ActionType::MemoryAccess)
                  ->default_project_folder(),
              "/t/proj");
    const Started data_folder(app_state::HandlerSet::All, "relative");
    EXPECT_EQ(data_folder.handler<MemoryAccessHandler>(ActionType::MemoryAccess)
                  ->default_project_folder(),
              (data_folder.local / "vorn_halvex_os").string());
}

TEST(HandlerStartup, TheBusStoresAMemoryThroughTheMemoryHandler) {
    const Started all(app_state::HandlerSet::All);
    test::RecordingApp app;
    const ActionRequest request{ActionType::MemoryAccess, "memory", "store_memory",
                                {{"content", "buy milk"}}, {}, {}};
    EXPECT_EQ(all.state->action_bus->dispatch(request, app.handle()),
              ActionResponse::succeeded("Memory stored successfully with ID: 1"));
}

}  // namespace
}  // namespace vh::action_bus
