#pragma once
// The application as the rest of the program sees it: windows, events, managed state, the
// platform seams and the event loop. Copies share one application and may be used from any
// thread. emit() only queues and never waits; window calls wait only when made off the loop
// thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "core/json.hpp"
#include "core/result.hpp"
#include "platform/platform.hpp"
#include "shell/backend.hpp"
#include "shell/window.hpp"
#include "shell/window_options.hpp"

namespace vh::shell {

// State objects handed to the builder, keyed by type. Filled before the run and never changed
// afterwards, so reading it needs no lock.
using ManagedStates = std::unordered_map<std::type_index, std::shared_ptr<void>>;

class AppHandle {
public:
    AppHandle(std::shared_ptr<Backend> backend, platform::Platform platform, ManagedStates states);

    // To every window. Never blocks.
    void emit(const std::string& name, const OrderedJson& payload) const;

    std::optional<Window> get_window(const std::string& label) const;
    // The open windows, in creation order.
    std::vector<Window> windows() const;
    // Makes a window (on the loop thread); a label already in use is an error.
    Result<Window> create_window(const WindowOptions& options) const;

    // The managed object of type T, or null when none was handed to the builder.
    template <class T>
    std::shared_ptr<T> state() const {
        const auto found = shared_->states.find(std::type_index(typeid(T)));
        if (found == shared_->states.end()) return nullptr;
        return std::static_pointer_cast<T>(found->second);
    }

    const platform::Platform& platform() const noexcept { return shared_->platform; }

    // Queues fn for the loop thread (an exception from it is reported as one line); fails once
    // the loop has ended.
    Result<void> run_on_main(std::function<void()> fn) const;

    // Ends the run with this exit code.
    void request_exit(int code) const;

    // The backend behind this application (backend-specific test aids reach it here).
    const std::shared_ptr<Backend>& backend() const noexcept { return shared_->backend; }

private:
    struct Shared {
        std::shared_ptr<Backend> backend;
        platform::Platform platform;
        ManagedStates states;
    };
    std::shared_ptr<const Shared> shared_;
};

}  // namespace vh::shell
