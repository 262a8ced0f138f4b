#pragma once
// A handle on one window, by label. Every call goes to the event-loop thread (inline when made
// there, posted and waited for otherwise) and returns a Result: a closed window answers
// `no window labelled "<label>"`, and every call after the loop has ended answers
// "the event loop has ended".

#include <memory>
#include <optional>
#include <string>

#include "core/result.hpp"
#include "shell/backend.hpp"
#include "shell/window_options.hpp"

namespace vh::shell {

class Window {
public:
    Window(std::string label, std::shared_ptr<Backend> backend);

    const std::string& label() const noexcept { return label_; }

    Result<std::optional<MonitorInfo>> current_monitor() const;
    Result<PhysicalSize> inner_size() const;
    Result<PhysicalPosition> position() const;
    Result<void> set_inner_size_physical(PhysicalSize size) const;
    Result<void> set_position_physical(PhysicalPosition position) const;
    Result<void> set_ignore_cursor_events(bool ignore) const;
    Result<void> show() const;
    Result<void> hide() const;
    Result<void> set_focus() const;
    Result<void> close() const;
    Result<bool> is_visible() const;
    Result<std::string> url() const;

private:
    // Runs one backend operation on this window's label through call_on_loop.
    template <class T, class Op>
    Result<T> on_loop(Op op) const;

    std::string label_;
    std::shared_ptr<Backend> backend_;
};

}  // namespace vh::shell
