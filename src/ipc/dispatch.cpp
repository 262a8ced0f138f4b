#include "ipc/dispatch.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app_state.hpp"
#include "ipc/call_errors.hpp"
#include "ipc/page_args.hpp"
#include "rt/catch_all.hpp"
#include "rt/spawn.hpp"
#include "rt/threads.hpp"
#include "shell/loop_call.hpp"

namespace vh::ipc {
namespace {

// The shell arguments first, then the page arguments in the table's order; the first one that
// cannot be had names the failure.
Result<CommandCall> prepare(const CommandEntry& entry, const shell::InvokeCall& call,
                            const shell::AppHandle& app) {
    std::shared_ptr<app_state::AppState> state;
    if (entry.shell.state) {
        state = app.state<app_state::AppState>();
        if (!state) return err(unmanaged_state_text(entry.name));
    }
    std::optional<shell::Window> window;
    if (entry.shell.window) {
        window = app.get_window(call.window);
        if (!window) return err(not_in_window_text(entry.name));
    }
    if (auto checked = check_page_args(entry, call.args); !checked) return err(checked.error());
    return CommandCall(entry, call.args, std::move(state), std::move(window), app);
}

// Obtains the arguments, runs the body and answers the call.
void run_command(const CommandEntry& entry, const CommandBody& body, const shell::InvokeCall& call,
                 const shell::AppHandle& app) {
    auto run = [&]() -> Result<OrderedJson> {
        auto prepared = prepare(entry, call, app);
        if (!prepared) return err(prepared.error());
        return body(*prepared);
    };
    Result<OrderedJson> outcome = rt::run_catching(run);
    if (outcome) {
        call.responder.resolve(std::move(*outcome));
    } else {
        call.responder.reject(outcome.error());
    }
}

// On a thread of its own, so it never waits for a pool thread; a worker when no thread can be
// made.
template <class Task>
void run_urgently(Task task) {
    auto shared = std::make_shared<Task>(std::move(task));
    auto started = rt::start_thread("vh-urgent", [shared] { (*shared)(); });
    if (!started) rt::spawn([shared] { (*shared)(); });
}

}  // namespace

bool dispatch(shell::InvokeCall call, shell::AppHandle& app, const CommandRegistry& registry) {
    const auto bound = registry.find(call.command);
    if (!bound) return false;
    const CommandEntry& entry = *bound->entry;

    if (entry.kind == CommandKind::Async) {
        const bool urgent = *bound->urgent && (*bound->urgent)(call.args);
        auto task = [&entry, body = *bound->body, call = std::move(call), app]() {
            run_command(entry, body, call, app);
        };
        if (urgent) {
            run_urgently(std::move(task));
        } else {
            // A body may wait (on the model, a child process, a launch check), so it never
            // takes a worker.
            rt::spawn_waiting(std::move(task));
        }
        return true;
    }

    shell::Backend& backend = *app.backend();
    if (backend.is_loop_thread()) {
        run_command(entry, *bound->body, call, app);
        return true;
    }
    // The shell delivers calls on the loop thread; a caller elsewhere waits for it there.
    auto ran = shell::call_on_loop<void>(backend, [&]() -> Result<void> {
        run_command(entry, *bound->body, call, app);
        return ok();
    });
    if (!ran) call.responder.reject(ran.error());
    return true;
}

shell::InvokeHandler invoke_handler(std::shared_ptr<const CommandRegistry> registry) {
    return [registry = std::move(registry)](shell::InvokeCall call, shell::AppHandle& app) {
        return dispatch(std::move(call), app, *registry);
    };
}

}  // namespace vh::ipc
