#pragma once
// The desktop as the core sees it: top-level windows, synthetic keyboard and pointer input, and
// the clipboard. Windows are named by an opaque WindowId and keys by Windows virtual-key codes,
// so the core reads the same on every backend; each backend maps them to its own window handles
// and key symbols. Every implementation may be called from any thread.
//
// Reads that the system may refuse (a clipboard held by another program, a process that is gone)
// give an absent value, because callers treat "could not read" and "nothing there" alike. Actions
// return Result<void> so that a backend can say why an action did not happen.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "platform/process_runner.hpp"

namespace vh::platform {

// ------------------------------------------------------------------------------------ windows

using WindowId = std::int64_t;
inline constexpr WindowId no_window = 0;

// The values are the system codes the Windows backend passes on unchanged.
enum class ShowCmd { ShowMaximized = 3, Minimize = 6, Restore = 9 };

class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // The window with the keyboard focus, or no_window.
    virtual WindowId foreground() const = 0;

    // Every top-level window, shown or not, frontmost first.
    virtual std::vector<WindowId> windows_front_to_back() const = 0;

    // Whether the window is shown; a minimised window still counts as shown. False for a window
    // that no longer exists.
    virtual bool is_visible(WindowId window) const = 0;

    // The whole title as UTF-8 (outside text made valid), "" when there is none or the window
    // is gone.
    virtual std::string title(WindowId window) const = 0;

    // The process that owns the window, 0 when unknown.
    virtual Pid process_id(WindowId window) const = 0;

    // The full path of the process's executable, absent when it cannot be read.
    virtual std::optional<std::filesystem::path> image_path(Pid pid) const = 0;

    virtual Result<void> show(WindowId window, ShowCmd command) = 0;

    // Raises the window and gives it the keyboard focus.
    virtual Result<void> set_foreground(WindowId window) = 0;
};

// -------------------------------------------------------------------------------------- input

// A Windows virtual-key code. Letters and digits are their upper-case ASCII codes.
using VirtualKey = std::uint16_t;

namespace vk {

inline constexpr VirtualKey Back = 0x08;
inline constexpr VirtualKey Tab = 0x09;
inline constexpr VirtualKey Enter = 0x0D;
inline constexpr VirtualKey Shift = 0x10;
inline constexpr VirtualKey Control = 0x11;
inline constexpr VirtualKey Alt = 0x12;
inline constexpr VirtualKey Escape = 0x1B;
inline constexpr VirtualKey Space = 0x20;
inline constexpr VirtualKey Win = 0x5B;
inline constexpr VirtualKey F4 = 0x73;
inline constexpr VirtualKey VolumeMute = 173;
inline constexpr VirtualKey VolumeDown = 174;
inline constexpr VirtualKey VolumeUp = 175;

// The key of a letter, either case: letter('c') == letter('C') == 0x43.
constexpr VirtualKey letter(char c) {
    return static_cast<VirtualKey>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
}
// The key of a digit 0-9 on the main keyboard.
constexpr VirtualKey digit(int d) { return static_cast<VirtualKey>('0' + d); }

inline constexpr VirtualKey C = letter('C');
inline constexpr VirtualKey V = letter('V');

}  // namespace vk

enum class MouseAction { LeftDown, LeftUp, RightDown, RightUp };

struct Point {
    int x = 0;
    int y = 0;

    friend bool operator==(const Point&, const Point&) = default;
};

// The key that types a character in the active keyboard layout, and whether Shift is needed.
struct CharKey {
    VirtualKey vk = 0;
    bool shift = false;

    friend bool operator==(const CharKey&, const CharKey&) = default;
};

// Synthetic input: it goes to whatever window has the keyboard focus, and clicks land where the
// pointer is.
class Input {
public:
    virtual ~Input() = default;

    // The pointer's position in desktop pixels.
    virtual Result<Point> cursor_pos() const = 0;
    virtual Result<void> set_cursor_pos(int x, int y) = 0;

    virtual Result<void> mouse(MouseAction action) = 0;

    // Presses (up == false) or releases (up == true) one key.
    virtual Result<void> key(VirtualKey vk, bool up) = 0;

    // The key that types the character, absent when the layout has none. The layout decides, so
    // this lives with the backend rather than in the core.
    virtual std::optional<CharKey> key_for_char(char32_t c) const = 0;
};

// ---------------------------------------------------------------------------------- clipboard

class Clipboard {
public:
    virtual ~Clipboard() = default;

    // The clipboard's text (UTF-8, outside text made valid); absent when it holds no text or
    // cannot be opened. An empty text is present.
    virtual std::optional<std::string> read_text() const = 0;

    // Empties the clipboard.
    virtual Result<void> clear() = 0;

    // Replaces the clipboard's content with the text.
    virtual Result<void> write_text(std::string_view text) = 0;

    // The text the user has selected (the X PRIMARY selection), read without sending any key;
    // absent when nothing is selected or the system keeps no such selection.
    virtual std::optional<std::string> read_primary() const = 0;
};

}  // namespace vh::platform
