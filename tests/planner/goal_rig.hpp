#pragma once
// A goal engine over a temp store and a temp home: the state registered with a recording
// application, a registry of the test's own, the fake platform's file moves, command shell and
// environment (USERPROFILE and HOME the temp home), a planner engine (where plans wait for
// approval) and a scripted language model. The rig
// refuses to start unless the resolved Downloads folder lies in its temp home, so no test can
// touch a real one.

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app_state.hpp"
#include "database/store_fixture.hpp"
#include "ipc/command_call.hpp"
#include "planner/goal_command.hpp"
#include "platform/fake/fake_platform.hpp"
#include "platform/system.hpp"
#include "shell/app.hpp"
#include "shell/headless/headless_backend.hpp"
#include "shell/headless/recording_backend.hpp"
#include "support/diag_capture.hpp"
#include "support/fake_language_model.hpp"
#include "support/temp_dir.hpp"

namespace vh::test {

// The error text of a result; "<succeeded>" when it has a value.
template <class T>
std::string error_of(const Result<T>& result) {
    return result.has_value() ? std::string("<succeeded>") : result.error();
}

// The value of a text result; "<failed: ...>" when it has none.
inline std::string value_of(const Result<std::string>& result) {
    return result.has_value() ? *result : "<failed: " + result.error() + ">";
}

struct GoalRig {
    DiagCapture capture;
    TempDir home{"vh-goal-home-"};
    TestStore store;
    platform::fake::FakePlatform fakes = platform::fake::make_fake_platform();
    std::shared_ptr<control::TaskManager> tasks = std::make_shared<control::TaskManager>();
    std::shared_ptr<FakeLanguageModelFactory> models = std::make_shared<FakeLanguageModelFactory>();
    std::shared_ptr<app_state::AppState> state = std::make_shared<app_state::AppState>();
    std::unique_ptr<shell::App> app;

    GoalRig() {
        state->db = std::make_shared<Guarded<database::Database>>(store.open());
        state->presence = std::make_shared<Guarded<consciousness::PresenceState>>(
            consciousness::PresenceState::Monitoring);
        state->services = std::make_shared<pipeline::CommandServices>();
        state->services->task_manager = tasks;
        state->services->language_models = models;
        state->planner = std::make_shared<planner::PlannerEngine>();
        state->planner->services.tasks = tasks;
        fakes.env->set("USERPROFILE", home.path().string());
        fakes.env->set("HOME", home.path().string());
        app = shell::Builder(fakes.platform(), shell::headless::recording_backend())
                  .manage(state)
                  .build(*shell::build_context())
                  .value();
        const auto resolved = platform::home_folder(*fakes.env, std::nullopt);
        if (resolved != home.path() || downloads().parent_path() != home.path()) {
            throw std::runtime_error("the Downloads folder is not in the test's temp folder");
        }
    }

    std::filesystem::path downloads() const { return home / "Downloads"; }

    planner::GoalExecutionEngine engine() const {
        return planner::GoalExecutionEngine(
            planner::make_goal_engine_services(app->handle(), *state));
    }

    // The IPC body, called as the shell calls it.
    Result<OrderedJson> trigger(const std::string& goal) {
        const Json args{{"goal", goal}};
        const ipc::CommandCall call(*ipc::find_command("trigger_goal_execution"), args, state,
                                    std::nullopt, app->handle());
        return planner::trigger_goal_execution_command(call);
    }

    std::vector<shell::headless::EmittedEvent> emits() {
        return shell::headless::recorded_emits(app->handle());
    }

    // Files in Downloads, each `seconds` apart in modification time in the order given.
    void write_oldest_first(const std::vector<std::pair<std::string, std::string>>& files) {
        const auto base = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
        int offset = 0;
        for (const auto& [name, bytes] : files) {
            const auto path = home.write(std::filesystem::path("Downloads") / name, bytes);
            std::filesystem::last_write_time(path, base + std::chrono::seconds(offset++));
        }
    }

    Rows rows(const std::string& sql) { return store.raw().rows(sql); }
};

}  // namespace vh::test
