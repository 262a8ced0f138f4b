#include "shell/window.hpp"

#include <utility>

#include "shell/loop_call.hpp"

namespace vh::shell {

Window::Window(std::string label, std::shared_ptr<Backend> backend)
    : label_(std::move(label)), backend_(std::move(backend)) {}

template <class T, class Op>
Result<T> Window::on_loop(Op op) const {
    return call_on_loop<T>(*backend_, [backend = backend_.get(), label = label_, op]() {
        return op(*backend, label);
    });
}

Result<std::optional<MonitorInfo>> Window::current_monitor() const {
    return on_loop<std::optional<MonitorInfo>>(
        [](Backend& b, const std::string& l) { return b.current_monitor(l); });
}

Result<PhysicalSize> Window::inner_size() const {
    return on_loop<PhysicalSize>([](Backend& b, const std::string& l) { return b.inner_size(l); });
}

Result<PhysicalPosition> Window::position() const {
    return on_loop<PhysicalPosition>(
        [](Backend& b, const std::string& l) { return b.position(l); });
}

Result<void> Window::set_inner_size_physical(PhysicalSize size) const {
    return on_loop<void>(
        [size](Backend& b, const std::string& l) { return b.set_inner_size(l, size); });
}

Result<void> Window::set_position_physical(PhysicalPosition position) const {
    return on_loop<void>(
        [position](Backend& b, const std::string& l) { return b.set_position(l, position); });
}

Result<void> Window::set_ignore_cursor_events(bool ignore) const {
    return on_loop<void>([ignore](Backend& b, const std::string& l) {
        return b.set_ignore_cursor_events(l, ignore);
    });
}

Result<void> Window::show() const {
    return on_loop<void>([](Backend& b, const std::string& l) { return b.show(l); });
}

Result<void> Window::hide() const {
    return on_loop<void>([](Backend& b, const std::string& l) { return b.hide(l); });
}

Result<void> Window::set_focus() const {
    return on_loop<void>([](Backend& b, const std::string& l) { return b.set_focus(l); });
}

Result<void> Window::close() const {
    return on_loop<void>([](Backend& b, const std::string& l) { return b.close(l); });
}

Result<bool> Window::is_visible() const {
    return on_loop<bool>([](Backend& b, const std::string& l) { return b.is_visible(l); });
}

Result<std::string> Window::url() const {
    return on_loop<std::string>([](Backend& b, const std::string& l) { return b.url(l); });
}

}  // namespace vh::shell
