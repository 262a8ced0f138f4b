#pragma once
// What the agent tests share: an application over fake seams whose managed state holds a temp
// store and an agent-activity map, a temp home in the fake environment, a task registry of the
// test's own, a scripted language model, and the agent services resolved from that environment,
// every folder checked to lie in the test's own temporary folder.

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "agents/agent_services.hpp"
#include "agents/agent_steps.hpp"
#include "app_state.hpp"
#include "control/task_manager.hpp"
#include "core/json.hpp"
#include "database/store_fixture.hpp"
#include "platform/fake/fake_platform.hpp"
#include "shell/app.hpp"
#include "shell/headless/headless_backend.hpp"
#include "shell/headless/recording_backend.hpp"
#include "support/diag_capture.hpp"
#include "support/fake_language_model.hpp"
#include "support/temp_dir.hpp"

namespace vh::test {

inline bool lies_in(const std::filesystem::path& path, const std::filesystem::path& root) {
    const std::string relative = path.lexically_normal().lexically_relative(root).string();
    return !relative.empty() && relative.rfind("..", 0) != 0;
}

// An outcome as the swarm shows it: the success text, or "Failed (<text>)".
inline std::string shown(const agents::AgentOutcome& outcome) {
    return outcome ? *outcome : "Failed (" + outcome.error() + ")";
}

class AgentFixture {
public:
    // Without state the application manages no AppState (the swarm then keeps no statuses).
    explicit AgentFixture(bool with_state = true) {
        std::filesystem::create_directories(home());
        std::filesystem::create_directories(temp_base());
        fakes.env->set("HOME", home().string());
        state->db = std::make_shared<Guarded<database::Database>>(store.open());
        state->agent_activity = std::make_shared<Guarded<app_state::AgentActivity>>();
        shell::Builder builder(fakes.platform(), shell::headless::recording_backend());
        if (with_state) builder.manage(state);
        app_ = builder.build(*shell::build_context()).value();
    }

    DiagCapture capture;
    TempDir temp{"vh-agents-"};
    platform::fake::FakePlatform fakes = platform::fake::make_fake_platform();
    TestStore store;
    std::shared_ptr<app_state::AppState> state = std::make_shared<app_state::AppState>();
    std::shared_ptr<FakeLanguageModelFactory> models =
        std::make_shared<FakeLanguageModelFactory>();
    std::shared_ptr<control::TaskManager> tasks = std::make_shared<control::TaskManager>();

    std::filesystem::path home() const { return temp / "home"; }
    std::filesystem::path downloads() const { return home() / "Downloads"; }
    std::filesystem::path temp_base() const { return temp / "tmp"; }
    shell::AppHandle& handle() { return app_->handle(); }
    const database::SharedDatabase& db() const { return state->db; }

    // The services as the program resolves them from the fake environment, with the temp base
    // moved into the test's folder.
    agents::AgentServices services() const {
        agents::AgentServices services =
            agents::make_agent_services(fakes.platform(), models, tasks);
        services.temp_base = temp_base();
        for (const auto& folder :
             {services.home, services.report_folder, services.project_folder}) {
            if (folder && !lies_in(*folder, temp.path())) {
                throw std::runtime_error("a resolved folder lies outside the test: " +
                                         folder->string());
            }
        }
        return services;
    }

    // The payloads of the "planner-update" events so far.
    std::vector<OrderedJson> step_events() {
        std::vector<OrderedJson> payloads;
        for (const auto& event : shell::headless::recorded_emits(handle())) {
            if (event.name == "planner-update") payloads.push_back(event.payload);
        }
        return payloads;
    }
    // The last list sent: each step's status and description.
    std::vector<std::pair<std::string, std::string>> last_steps() {
        std::vector<std::pair<std::string, std::string>> steps;
        const auto events = step_events();
        if (events.empty()) return steps;
        for (const auto& step : events.back().at("steps")) {
            steps.emplace_back(step.at("status").get<std::string>(),
                               step.at("description").get<std::string>());
        }
        return steps;
    }

private:
    std::unique_ptr<shell::App> app_;
};

}  // namespace vh::test
