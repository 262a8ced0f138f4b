#pragma once
// An in-memory desktop for tests: top-level windows in z-order, the keyboard focus, the pointer,
// the clipboard and the PRIMARY selection, and a log of every synthetic input event stamped with
// the given clock's steady time.
//
// A window may act as a "copying app": while Ctrl is held, pressing C with that window in front
// puts its selection on the clipboard, as a real editor does for Ctrl+C.
//
// show() changes only the window's own state; focus and z-order move only through
// set_foreground(). Any operation can be made to fail with fail(); a failing operation changes
// nothing and logs nothing. Characters map to keys with the US layout.

#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "platform/desktop.hpp"

namespace vh::platform::fake {

struct FakeWindow {
    std::string title{};
    Pid pid = 0;
    std::filesystem::path image_path{};  // empty when the process's path cannot be read
    bool visible = true;
    bool minimised = false;
    bool maximised = false;
    // Present for a copying app: the text its Ctrl+C puts on the clipboard.
    std::optional<std::string> selection{};
};

struct InputEvent {
    enum class Kind { Key, Mouse, CursorMove };

    Clock::SteadyTime at{};
    Kind kind = Kind::Key;
    VirtualKey vk = 0;  // Key
    bool up = false;    // Key: released rather than pressed
    MouseAction mouse = MouseAction::LeftDown;  // Mouse
    Point cursor{};                             // CursorMove: the new position

    friend bool operator==(const InputEvent&, const InputEvent&) = default;

    static InputEvent key_event(Clock::SteadyTime at, VirtualKey vk, bool up);
    static InputEvent mouse_event(Clock::SteadyTime at, MouseAction action);
    static InputEvent cursor_event(Clock::SteadyTime at, Point to);
};

class FakeDesktop final : public WindowSystem, public Input, public Clipboard {
public:
    // The operations that can be scripted to fail.
    enum class Op { Show, SetForeground, CursorPos, SetCursorPos, Mouse, Key, Clear, WriteText };

    explicit FakeDesktop(const Clock& clock) : clock_(clock) {}

    // Puts a new window in front of the others (the focus stays where it was) and returns its
    // id; ids count up from 1.
    WindowId add_window(FakeWindow window);
    void remove_window(WindowId window);
    std::optional<FakeWindow> window(WindowId window) const;
    void set_selection(WindowId window, std::optional<std::string> selection);

    void set_primary(std::optional<std::string> text);

    // From now on the operation fails with the error text; nullopt makes it work again.
    void fail(Op op, std::optional<std::string> error);

    std::vector<InputEvent> input_log() const;
    void clear_input_log();

    // WindowSystem
    WindowId foreground() const override;
    std::vector<WindowId> windows_front_to_back() const override;
    bool is_visible(WindowId window) const override;
    std::string title(WindowId window) const override;
    Pid process_id(WindowId window) const override;
    std::optional<std::filesystem::path> image_path(Pid pid) const override;
    Result<void> show(WindowId window, ShowCmd command) override;
    Result<void> set_foreground(WindowId window) override;

    // Input
    Result<Point> cursor_pos() const override;
    Result<void> set_cursor_pos(int x, int y) override;
    Result<void> mouse(MouseAction action) override;
    Result<void> key(VirtualKey vk, bool up) override;
    std::optional<CharKey> key_for_char(char32_t c) const override;

    // Clipboard
    std::optional<std::string> read_text() const override;
    Result<void> clear() override;
    Result<void> write_text(std::string_view text) override;
    std::optional<std::string> read_primary() const override;

private:
    struct Entry {
        WindowId id;
        FakeWindow window;
    };

    // Callers hold mutex_.
    const Entry* find(WindowId window) const;
    Entry* find(WindowId window);
    std::optional<std::string> failure(Op op) const;

    const Clock& clock_;
    mutable std::mutex mutex_;
    std::vector<Entry> windows_;  // frontmost first
    WindowId next_id_ = 1;
    WindowId foreground_ = no_window;
    Point cursor_;
    std::optional<std::string> clipboard_;
    std::optional<std::string> primary_;
    std::set<VirtualKey> held_keys_;
    std::vector<std::pair<Op, std::string>> failures_;
    std::vector<InputEvent> log_;
};

}  // namespace vh::platform::fake
