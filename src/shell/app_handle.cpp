#include "shell/app_handle.hpp"

#include <algorithm>
#include <utility>

#include "rt/catch_all.hpp"
#include "shell/loop_call.hpp"

namespace vh::shell {

AppHandle::AppHandle(std::shared_ptr<Backend> backend, platform::Platform platform,
                     ManagedStates states)
    : shared_(std::make_shared<const Shared>(
          Shared{std::move(backend), std::move(platform), std::move(states)})) {}

void AppHandle::emit(const std::string& name, const OrderedJson& payload) const {
    shared_->backend->emit(name, payload);
}

std::optional<Window> AppHandle::get_window(const std::string& label) const {
    const auto labels = shared_->backend->window_labels();
    if (std::find(labels.begin(), labels.end(), label) == labels.end()) return std::nullopt;
    return Window(label, shared_->backend);
}

std::vector<Window> AppHandle::windows() const {
    std::vector<Window> result;
    for (auto& label : shared_->backend->window_labels()) {
        result.emplace_back(std::move(label), shared_->backend);
    }
    return result;
}

Result<Window> AppHandle::create_window(const WindowOptions& options) const {
    Backend* backend = shared_->backend.get();
    auto made = call_on_loop<void>(*backend, [backend, options] {
        return backend->create_window(options);
    });
    if (!made) return err(made.error());
    return Window(options.label, shared_->backend);
}

Result<void> AppHandle::run_on_main(std::function<void()> fn) const {
    const bool queued = shared_->backend->post([fn = std::move(fn)]() mutable {
        rt::run_guarded(fn);
    });
    if (!queued) return err(kLoopEndedText);
    return ok();
}

void AppHandle::request_exit(int code) const { shared_->backend->request_exit(code); }

}  // namespace vh::shell
