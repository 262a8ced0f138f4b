#include "platform/linux/x11/x11_clipboard.hpp"

#include "platform/linux/x11/x11_selection_thread.hpp"

namespace vh::platform::x11 {

Result<std::shared_ptr<X11Clipboard>> X11Clipboard::open(const char* display_name) {
    auto thread = SelectionThread::start(display_name);
    if (!thread) return err(thread.error());
    return std::shared_ptr<X11Clipboard>(new X11Clipboard(std::move(*thread)));
}

X11Clipboard::X11Clipboard(std::unique_ptr<SelectionThread> thread)
    : thread_(std::move(thread)) {}

X11Clipboard::~X11Clipboard() = default;

std::optional<std::string> X11Clipboard::read_text() const {
    return thread_->read(Selection::Clipboard);
}

Result<void> X11Clipboard::clear() { return thread_->clear_clipboard(); }

Result<void> X11Clipboard::write_text(std::string_view text) {
    return thread_->own_clipboard(std::string(text));
}

std::optional<std::string> X11Clipboard::read_primary() const {
    return thread_->read(Selection::Primary);
}

}  // namespace vh::platform::x11
