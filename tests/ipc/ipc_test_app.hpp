#pragma once
// An application for command tests: the recording headless backend (emits recorded, nothing
// read or written), not run, so the test's thread counts as the event-loop thread. It has a
// "main" window and, unless asked otherwise, a managed AppState whose presence starts at
// Monitoring. call() dispatches one call and waits for its answer.

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app_state.hpp"
#include "core/guarded.hpp"
#include "ipc/dispatch.hpp"
#include "platform/fake/fake_platform.hpp"
#include "shell/app.hpp"
#include "shell/headless/headless_backend.hpp"
#include "shell/headless/recording_backend.hpp"

namespace vh::ipc::test {

struct CallOutcome {
    bool handled = false;
    // Unset when no answer came within 5 s.
    std::optional<Result<OrderedJson>> answer;
};

inline std::shared_ptr<app_state::AppState> presence_only_state() {
    auto state = std::make_shared<app_state::AppState>();
    state->presence = std::make_shared<Guarded<consciousness::PresenceState>>(
        consciousness::PresenceState::Monitoring);
    return state;
}

class IpcTestApp {
public:
    // `configure` may hand the builder more managed state before the application is built;
    // `http` is the platform's HTTP client (none unless given).
    explicit IpcTestApp(bool manage_state = true,
                        const std::function<void(shell::Builder&)>& configure = {},
                        std::shared_ptr<platform::HttpClient> http = {}) {
        fakes.http_client = std::move(http);
        shell::Builder builder(fakes.platform(), shell::headless::recording_backend());
        if (manage_state) {
            state = presence_only_state();
            builder.manage(state);
        }
        if (configure) configure(builder);
        auto built = builder.build(*shell::build_context());
        if (!built) throw std::runtime_error(built.error());
        app_ = std::move(*built);
        shell::WindowOptions main;
        main.label = "main";
        auto window = handle().create_window(main);
        if (!window) throw std::runtime_error(window.error());
    }

    shell::AppHandle& handle() { return app_->handle(); }

    std::vector<shell::headless::EmittedEvent> emits() {
        return shell::headless::recorded_emits(handle());
    }

    // Dispatches and waits (5 s at most) for the answer of a handled call.
    CallOutcome call(const CommandRegistry& registry, const std::string& name, Json args,
                     const std::string& window = "main") {
        auto promise = std::make_shared<std::promise<Result<OrderedJson>>>();
        auto future = promise->get_future();
        shell::Responder responder(name, [promise](Result<OrderedJson> outcome) {
            promise->set_value(std::move(outcome));
        });
        CallOutcome outcome;
        outcome.handled = dispatch(shell::InvokeCall{name, std::move(args), window, responder},
                                   handle(), registry);
        responder = {};
        if (outcome.handled && future.wait_for(std::chrono::seconds(5)) ==
                                   std::future_status::ready) {
            outcome.answer = future.get();
        }
        return outcome;
    }

    platform::fake::FakePlatform fakes = platform::fake::make_fake_platform();
    std::shared_ptr<app_state::AppState> state;

private:
    std::unique_ptr<shell::App> app_;
};

}  // namespace vh::ipc::test
