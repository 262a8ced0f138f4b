// Typed browser commands through the program's own state: the intent engine, the bus and the
// browser handler acting on the fake desktop.

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "app_state.hpp"
#include "environment_awareness/fake_snapshot_provider.hpp"
#include "pipeline/resolved_command_pipeline.hpp"
#include "pipeline/typed_entry.hpp"
#include "platform/fake/fake_platform.hpp"
#include "platform/linux/system_clock.hpp"
#include "shell/app.hpp"
#include "shell/headless/recording_backend.hpp"
#include "support/diag_capture.hpp"
#include "support/fake_command_services.hpp"
#include "support/temp_dir.hpp"

namespace vh::pipeline {
namespace {

using platform::fake::LaunchCall;

class TypedBrowserTest : public ::testing::Test {
protected:
    TypedBrowserTest() {
        fakes.env->set("LOCALAPPDATA", local.path().string());
        fakes.env->set("HOME", home.path().string());
        app_state::AppStateOptions options;
        options.platform = fakes.platform();
        options.platform.clock = std::make_shared<platform::SystemClock>();
        auto built = app_state::build_app_state(options);
        if (!built) throw std::runtime_error(built.error());
        state = std::move(*built);
        state->services->emergency_stop = services.emergency;
        state->services->self_improvement = services.self_improvement;
        state->services->snapshots = std::make_shared<environment_awareness::fake::FakeSnapshotProvider>();
        auto managed = shell::Builder(fakes.platform(), shell::headless::recording_backend())
                           .manage(state)
                           .build(*shell::build_context());
        if (!managed) throw std::runtime_error(managed.error());
        app = std::move(*managed);
    }
    ~TypedBrowserTest() override { wait_for_reply_threads(); }

    std::string send(std::string_view text) { return process_intent(text, *state, app->handle()); }

    std::vector<std::string> opened() const {
        std::vector<std::string> targets;
        for (const LaunchCall& call : fakes.launcher->calls()) {
            if (call.kind == LaunchCall::Kind::Open) targets.push_back(call.argument);
        }
        return targets;
    }

    test::DiagCapture capture;
    test::TempDir local{"vh-local-"};
    test::TempDir home{"vh-home-"};
    platform::fake::FakePlatform fakes = platform::fake::make_fake_platform();
    test::FakeCommandServices services;
    std::shared_ptr<app_state::AppState> state;
    std::unique_ptr<shell::App> app;
};

TEST_F(TypedBrowserTest, GoToASiteAndSearchTheVideoSite) {
    EXPECT_EQ(send("go to example.com"), "Opened browser tab to example.com");
    EXPECT_EQ(opened(), std::vector<std::string>{"https://example.com"});

    EXPECT_EQ(send("search youtube for cats"), "Searching YouTube for 'cats'");
    EXPECT_EQ(opened().back(), "https://www.youtube.com/results?search_query=cats");
}

}  // namespace
}  // namespace vh::pipeline
