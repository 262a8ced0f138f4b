#include "platform/fake/fake_desktop.hpp"

#include <algorithm>
#include <utility>

#include "platform/us_keyboard.hpp"

namespace vh::platform::fake {

InputEvent InputEvent::key_event(Clock::SteadyTime at, VirtualKey vk, bool up) {
    InputEvent event;
    event.at = at;
    event.kind = Kind::Key;
    event.vk = vk;
    event.up = up;
    return event;
}

InputEvent InputEvent::mouse_event(Clock::SteadyTime at, MouseAction action) {
    InputEvent event;
    event.at = at;
    event.kind = Kind::Mouse;
    event.mouse = action;
    return event;
}

InputEvent InputEvent::cursor_event(Clock::SteadyTime at, Point to) {
    InputEvent event;
    event.at = at;
    event.kind = Kind::CursorMove;
    event.cursor = to;
    return event;
}

// ----------------------------------------------------------------------------- test controls

WindowId FakeDesktop::add_window(FakeWindow window) {
    std::lock_guard lock(mutex_);
    const WindowId id = next_id_++;
    windows_.insert(windows_.begin(), Entry{id, std::move(window)});
    return id;
}

void FakeDesktop::remove_window(WindowId window) {
    std::lock_guard lock(mutex_);
    std::erase_if(windows_, [window](const Entry& entry) { return entry.id == window; });
    if (foreground_ == window) foreground_ = no_window;
}

std::optional<FakeWindow> FakeDesktop::window(WindowId window) const {
    std::lock_guard lock(mutex_);
    const Entry* entry = find(window);
    if (entry == nullptr) return std::nullopt;
    return entry->window;
}

void FakeDesktop::set_selection(WindowId window, std::optional<std::string> selection) {
    std::lock_guard lock(mutex_);
    if (Entry* entry = find(window)) entry->window.selection = std::move(selection);
}

void FakeDesktop::set_primary(std::optional<std::string> text) {
    std::lock_guard lock(mutex_);
    primary_ = std::move(text);
}

void FakeDesktop::fail(Op op, std::optional<std::string> error) {
    std::lock_guard lock(mutex_);
    std::erase_if(failures_, [op](const auto& failure) { return failure.first == op; });
    if (error) failures_.emplace_back(op, std::move(*error));
}

std::vector<InputEvent> FakeDesktop::input_log() const {
    std::lock_guard lock(mutex_);
    return log_;
}

void FakeDesktop::clear_input_log() {
    std::lock_guard lock(mutex_);
    log_.clear();
}

// -------------------------------------------------------------------------------- windows

WindowId FakeDesktop::foreground() const {
    std::lock_guard lock(mutex_);
    return foreground_;
}

std::vector<WindowId> FakeDesktop::windows_front_to_back() const {
    std::lock_guard lock(mutex_);
    std::vector<WindowId> ids;
    ids.reserve(windows_.size());
    for (const Entry& entry : windows_) ids.push_back(entry.id);
    return ids;
}

bool FakeDesktop::is_visible(WindowId window) const {
    std::lock_guard lock(mutex_);
    const Entry* entry = find(window);
    return entry != nullptr && entry->window.visible;
}

std::string FakeDesktop::title(WindowId window) const {
    std::lock_guard lock(mutex_);
    const Entry* entry = find(window);
    return entry == nullptr ? std::string() : entry->window.title;
}

Pid FakeDesktop::process_id(WindowId window) const {
    std::lock_guard lock(mutex_);
    const Entry* entry = find(window);
    return entry == nullptr ? 0 : entry->window.pid;
}

std::optional<std::filesystem::path> FakeDesktop::image_path(Pid pid) const {
    std::lock_guard lock(mutex_);
    for (const Entry& entry : windows_) {
        if (pid != 0 && entry.window.pid == pid && !entry.window.image_path.empty()) {
            return entry.window.image_path;
        }
    }
    return std::nullopt;
}

Result<void> FakeDesktop::show(WindowId window, ShowCmd command) {
    std::lock_guard lock(mutex_);
    if (auto error = failure(Op::Show)) return err(*error);
    Entry* entry = find(window);
    if (entry == nullptr) return err("no such window");
    FakeWindow& state = entry->window;
    state.visible = true;
    state.minimised = command == ShowCmd::Minimize;
    state.maximised = command == ShowCmd::ShowMaximized;
    return ok();
}

Result<void> FakeDesktop::set_foreground(WindowId window) {
    std::lock_guard lock(mutex_);
    if (auto error = failure(Op::SetForeground)) return err(*error);
    auto it = std::find_if(windows_.begin(), windows_.end(),
                           [window](const Entry& entry) { return entry.id == window; });
    if (it == windows_.end()) return err("no such window");
    std::rotate(windows_.begin(), it, it + 1);
    foreground_ = window;
    return ok();
}

// ---------------------------------------------------------------------------------- input

Result<Point> FakeDesktop::cursor_pos() const {
    std::lock_guard lock(mutex_);
    if (auto error = failure(Op::CursorPos)) return err(*error);
    return cursor_;
}

Result<void> FakeDesktop::set_cursor_pos(int x, int y) {
    std::lock_guard lock(mutex_);
    if (auto error = failure(Op::SetCursorPos)) return err(*error);
    cursor_ = Point{x, y};
    log_.push_back(InputEvent::cursor_event(clock_.steady_now(), cursor_));
    return ok();
}

Result<void> FakeDesktop::mouse(MouseAction action) {
    std::lock_guard lock(mutex_);
    if (auto error = failure(Op::Mouse)) return err(*error);
    log_.push_back(InputEvent::mouse_event(clock_.steady_now(), action));
    return ok();
}

Result<void> FakeDesktop::key(VirtualKey vk, bool up) {
    std::lock_guard lock(mutex_);
    if (auto error = failure(Op::Key)) return err(*error);
    log_.push_back(InputEvent::key_event(clock_.steady_now(), vk, up));
    if (up) {
        held_keys_.erase(vk);
        return ok();
    }
    held_keys_.insert(vk);
    if (vk == vk::C && held_keys_.contains(vk::Control)) {
        const Entry* front = find(foreground_);
        if (front != nullptr && front->window.selection) clipboard_ = front->window.selection;
    }
    return ok();
}

std::optional<CharKey> FakeDesktop::key_for_char(char32_t c) const {
    return us_layout_key_for_char(c);
}

// ------------------------------------------------------------------------------ clipboard

std::optional<std::string> FakeDesktop::read_text() const {
    std::lock_guard lock(mutex_);
    return clipboard_;
}

Result<void> FakeDesktop::clear() {
    std::lock_guard lock(mutex_);
    if (auto error = failure(Op::Clear)) return err(*error);
    clipboard_.reset();
    return ok();
}

Result<void> FakeDesktop::write_text(std::string_view text) {
    std::lock_guard lock(mutex_);
    if (auto error = failure(Op::WriteText)) return err(*error);
    clipboard_ = std::string(text);
    return ok();
}

std::optional<std::string> FakeDesktop::read_primary() const {
    std::lock_guard lock(mutex_);
    return primary_;
}

// -------------------------------------------------------------------------------- helpers

const FakeDesktop::Entry* FakeDesktop::find(WindowId window) const {
    for (const Entry& entry : windows_) {
        if (entry.id == window) return &entry;
    }
    return nullptr;
}

FakeDesktop::Entry* FakeDesktop::find(WindowId window) {
    return const_cast<Entry*>(std::as_const(*this).find(window));
}

std::optional<std::string> FakeDesktop::failure(Op op) const {
    for (const auto& [failing, error] : failures_) {
        if (failing == op) return error;
    }
    return std::nullopt;
}

}  // namespace vh::platform::fake
