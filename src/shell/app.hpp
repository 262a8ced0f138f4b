#pragma once
// Building and running the application.
//
// Builder collects the managed state, the IPC handler and the setup hook, then build() makes
// the backend from the context. App::run() then, on the calling thread (the event-loop
// thread):
//   1. makes the context's windows;
//   2. runs the setup hook once;
//   3. sends Ready;
//   4. only then delivers IPC calls; a call the handler leaves unhandled is rejected with
//      `command "<name>" not found`.
// The run ends with ExitRequested, then Exit, each exactly once, when the last window closes,
// when request_exit() is called, or when the backend's own end comes (the headless backend's
// end of input or a signal). A window or setup failure ends it at once, without exit events:
// run() writes "Failed to set up the application: <error>" and returns kStartupFailureExit.

#include <functional>
#include <memory>
#include <typeindex>
#include <utility>

#include "core/result.hpp"
#include "platform/platform.hpp"
#include "shell/app_context.hpp"
#include "shell/app_handle.hpp"
#include "shell/backend.hpp"
#include "shell/invoke_call.hpp"

namespace vh::shell {

inline constexpr int kStartupFailureExit = 101;

enum class RunEvent { Ready, ExitRequested, Exit };

// Returns whether it took the call; a taken call is answered through its Responder.
using InvokeHandler = std::function<bool(InvokeCall, AppHandle&)>;
using SetupHook = std::function<Result<void>(AppHandle&)>;
using RunCallback = std::function<void(AppHandle&, RunEvent)>;

class App {
public:
    App(AppHandle handle, std::vector<WindowOptions> windows, InvokeHandler handler,
        SetupHook setup);

    AppHandle& handle() noexcept { return handle_; }

    // Runs until the run ends and returns the exit code. Runs once; a second call fails with
    // kStartupFailureExit.
    int run(RunCallback on_event);

private:
    class Host;

    AppHandle handle_;
    std::vector<WindowOptions> windows_;
    InvokeHandler handler_;
    SetupHook setup_;
    bool ran_ = false;
};

class Builder {
public:
    Builder(platform::Platform platform, BackendFactory backend);

    // Lets the pages open URLs and reveal items in their folder.
    Builder& open_url_plugin();

    // Makes the object reachable through AppHandle::state<T>(); the first one of a type stays.
    template <class T>
    Builder& manage(std::shared_ptr<T> state) {
        states_.emplace(std::type_index(typeid(T)), std::move(state));
        return *this;
    }

    Builder& invoke_handler(InvokeHandler handler);
    Builder& setup(SetupHook hook);

    Result<std::unique_ptr<App>> build(const AppContext& context);

private:
    platform::Platform platform_;
    BackendFactory backend_;
    bool open_url_plugin_ = false;
    ManagedStates states_;
    InvokeHandler handler_;
    SetupHook setup_;
};

}  // namespace vh::shell
