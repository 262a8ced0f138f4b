#include "shell/app.hpp"

#include <exception>
#include <utility>

#include "diag/diag.hpp"
#include "rt/catch_all.hpp"

namespace vh::shell {

// The core's side of the run: what the backend calls on the loop thread.
class App::Host final : public BackendHost {
public:
    Host(App& app, RunCallback on_event) : app_(app), on_event_(std::move(on_event)) {}

    Result<void> start() override {
        Backend& backend = *app_.handle_.backend();
        for (const auto& options : app_.windows_) {
            auto made = backend.create_window(options);
            if (!made) return made;
        }
        if (app_.setup_) {
            auto run_setup = [&] { return app_.setup_(app_.handle_); };
            auto set_up = rt::run_catching(run_setup);
            if (!set_up) return set_up;
        }
        send(RunEvent::Ready);
        return ok();
    }

    void deliver(InvokeCall call) override {
        const Responder responder = call.responder;
        const std::string command = call.command;
        if (!app_.handler_) {
            responder.reject(command_not_found_text(command));
            return;
        }
        auto handle = [&] { return app_.handler_(std::move(call), app_.handle_); };
        auto handled = rt::run_catching(handle);
        if (!handled) {
            responder.reject(handled.error());
        } else if (!*handled) {
            responder.reject(command_not_found_text(command));
        }
    }

    void exit_requested() override { send(RunEvent::ExitRequested); }
    void exited() override { send(RunEvent::Exit); }

private:
    void send(RunEvent event) {
        if (!on_event_) return;
        auto call = [&] { on_event_(app_.handle_, event); };
        rt::run_guarded(call);
    }

    App& app_;
    RunCallback on_event_;
};

App::App(AppHandle handle, std::vector<WindowOptions> windows, InvokeHandler handler,
         SetupHook setup)
    : handle_(std::move(handle)),
      windows_(std::move(windows)),
      handler_(std::move(handler)),
      setup_(std::move(setup)) {}

int App::run(RunCallback on_event) {
    if (ran_) {
        diag::err("Failed to set up the application: the application has already run");
        return kStartupFailureExit;
    }
    ran_ = true;
    Host host(*this, std::move(on_event));
    auto code = handle_.backend()->run(host);
    if (!code) {
        diag::err("Failed to set up the application: " + code.error());
        return kStartupFailureExit;
    }
    return *code;
}

Builder::Builder(platform::Platform platform, BackendFactory backend)
    : platform_(std::move(platform)), backend_(std::move(backend)) {}

Builder& Builder::open_url_plugin() {
    open_url_plugin_ = true;
    return *this;
}

Builder& Builder::invoke_handler(InvokeHandler handler) {
    handler_ = std::move(handler);
    return *this;
}

Builder& Builder::setup(SetupHook hook) {
    setup_ = std::move(hook);
    return *this;
}

Result<std::unique_ptr<App>> Builder::build(const AppContext& context) {
    if (!backend_) return err("no shell backend was given");
    const BackendConfig config{context, platform_, open_url_plugin_};
    auto make = [&] { return backend_(config); };
    auto backend = rt::run_catching(make);
    if (!backend) return err(backend.error());
    if (!*backend) return err("the shell backend could not be made");
    AppHandle handle(std::move(*backend), platform_, states_);
    return std::make_unique<App>(std::move(handle), context.windows, handler_, setup_);
}

}  // namespace vh::shell
