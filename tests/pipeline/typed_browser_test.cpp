// Typed browser commands through the program's own state: the intent engine, the bus and the
// browser handler acting on the fake desktop.

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "app_state.hpp"
#include "intelligence/self_improvement.hpp"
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

using platform::fake::AppsCall;
using platform::fake::LaunchCall;

class TypedBrowserTest : public ::testing::Test {
protected:
    // In real time, or on the fakes' virtual clock (launches then verify without waiting).
    explicit TypedBrowserTest(bool real_time = true) {
        fakes.env->set("LOCALAPPDATA", local.path().string());
        fakes.env->set("HOME", home.path().string());
        app_state::AppStateOptions options;
        options.platform = fakes.platform();
        if (real_time) options.platform.clock = std::make_shared<platform::SystemClock>();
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

// The learned browser through the whole typed path: the program's own correction handling and
// learning engine, and a desktop whose started programs keep running.
class TypedPreferredBrowserTest : public TypedBrowserTest {
protected:
    TypedPreferredBrowserTest() : TypedBrowserTest(false) {
        fakes.apps->keep_started_running();
        state->services->self_improvement =
            std::make_shared<intelligence::ProgramSelfImprovementEngine>(state->db);
    }

    // Each start since the last call: the program, and the address it was given, if any.
    std::vector<std::string> started() {
        std::vector<std::string> programs;
        for (const AppsCall& call : fakes.apps->calls()) {
            if (call.kind != AppsCall::Kind::Start) continue;
            programs.push_back(call.args.empty() ? call.argument
                                                 : call.argument + " " + call.args.front());
        }
        std::vector<std::string> fresh(programs.begin() + static_cast<std::ptrdiff_t>(seen_),
                                       programs.end());
        seen_ = programs.size();
        return fresh;
    }

    std::optional<std::string> learned_browser() const {
        return (*state->db->lock())->get_preferred_app("browser");
    }

    std::size_t seen_ = 0;
};

TEST_F(TypedPreferredBrowserTest, ACorrectedBrowserIsTheBrowserUntilTheNextCorrection) {
    using Starts = std::vector<std::string>;
    EXPECT_EQ(send("open chrome"), "Successfully launched chrome");
    EXPECT_EQ(learned_browser(), "chrome");
    EXPECT_EQ(send("No, use Firefox"),
              "Apologies, let me do that with 'Firefox' instead. Successfully launched firefox");
    EXPECT_EQ(started(), (Starts{"chrome", "firefox"}));
    EXPECT_EQ(learned_browser(), "firefox");

    // The kind of tool starts the learned browser; an explicit other browser starts as named
    // and leaves what the correction taught in place.
    EXPECT_EQ(send("open the browser"), "Successfully launched firefox");
    EXPECT_EQ(send("open chrome"), "Successfully launched chrome");
    EXPECT_EQ(send("open browser"), "Successfully launched firefox");
    EXPECT_EQ(started(), (Starts{"firefox", "chrome", "firefox"}));
    EXPECT_EQ(learned_browser(), "firefox");

    // Sites and searches open in it too, and the reply says so.
    EXPECT_EQ(send("go to example.com"), "Opened browser tab to example.com");
    EXPECT_EQ(send("search for red shoes"), "Searching 'red shoes' in firefox");
    EXPECT_EQ(started(), (Starts{"firefox https://example.com",
                                 "firefox https://www.google.com/search?q=red+shoes"}));
    EXPECT_TRUE(opened().empty());

    // Another correction of a launch is what replaces it.
    EXPECT_EQ(send("open the browser"), "Successfully launched firefox");
    EXPECT_EQ(send("no, use chrome"),
              "Apologies, let me do that with 'chrome' instead. Successfully launched chrome");
    EXPECT_EQ(send("open the browser"), "Successfully launched chrome");
    EXPECT_EQ(started(), (Starts{"firefox", "chrome", "chrome"}));
    EXPECT_EQ(learned_browser(), "chrome");
}

}  // namespace
}  // namespace vh::pipeline
