#pragma once
// A top-level window owned by the test itself, for tests that drive the real X server: its own
// connection and event thread, a title, a background colour and _NET_WM_PID = getpid(). It
// records the key and button events it receives and can own PRIMARY or CLIPBOARD with a text.
// Xlib stays inside the .cpp, so including this header brings in none of its macros.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vh::test {

struct XTestWindowOptions {
    std::string title{};
    std::uint32_t rgb = 0xFFFFFF;  // background, 0xRRGGBB
    int x = 100;
    int y = 100;
    unsigned width = 400;
    unsigned height = 300;
    // Text drawn in black DejaVu Sans Mono at font_px pixels, one line under the other from the
    // top-left corner, redrawn on every exposure.
    std::vector<std::string> lines{};
    int font_px = 28;
};

// A rectangle in root-window pixels.
struct TextBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    int centre_x() const { return x + width / 2; }
    int centre_y() const { return y + height / 2; }
};

struct RecordedKey {
    bool press = false;
    std::string keysym{};  // X's name of the keysym with the modifiers applied: "a", "A", "Return"

    friend bool operator==(const RecordedKey&, const RecordedKey&) = default;
    friend std::ostream& operator<<(std::ostream& out, const RecordedKey& key) {
        return out << (key.press ? "press " : "release ") << key.keysym;
    }
};

struct RecordedButton {
    bool press = false;
    unsigned button = 0;
    int x_root = 0;
    int y_root = 0;

    friend bool operator==(const RecordedButton&, const RecordedButton&) = default;
    friend std::ostream& operator<<(std::ostream& out, const RecordedButton& button) {
        return out << (button.press ? "press " : "release ") << button.button << " at "
                   << button.x_root << "," << button.y_root;
    }
};

enum class XSelectionName { Primary, Clipboard };

class XTestWindow {
public:
    // Creates and maps the window and waits until it is mapped and focused; an error text when
    // the display cannot be opened or the window does not get there within a few seconds.
    static std::unique_ptr<XTestWindow> create(const XTestWindowOptions& options,
                                               std::string* error = nullptr);
    ~XTestWindow();
    XTestWindow(const XTestWindow&) = delete;
    XTestWindow& operator=(const XTestWindow&) = delete;

    // The window's XID.
    std::int64_t id() const;

    // Sets _NET_WM_NAME (UTF-8) and WM_NAME; with net_wm_name false, removes _NET_WM_NAME and
    // sets only WM_NAME, as a Latin-1 STRING.
    void set_title(const std::string& title, bool net_wm_name = true);

    // Asks the window manager to activate the window, then waits for the focus.
    bool activate(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    bool wait_focused(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    bool focused() const;

    std::vector<RecordedKey> keys() const;
    // The keycodes of the recorded key events, in the same order.
    std::vector<unsigned> keycodes() const;
    std::vector<RecordedButton> buttons() const;
    void clear_events();
    // Waits until at least count events of the kind were recorded.
    bool wait_for_keys(std::size_t count, std::chrono::milliseconds timeout) const;
    bool wait_for_buttons(std::size_t count, std::chrono::milliseconds timeout) const;

    // Where the characters [first_char, first_char + count) of the drawn line stand on the
    // screen, from the font's extents (the lines are ASCII, one byte a character); the full
    // line height. None for a line that is not drawn.
    std::optional<TextBox> text_box(std::size_t line, std::size_t first_char,
                                    std::size_t count) const;

    // Takes the selection and serves the text (TARGETS, UTF8_STRING, STRING) until another
    // client takes it; false when the server did not make this window the owner.
    bool own_selection(XSelectionName selection, const std::string& text);

private:
    struct Impl;
    explicit XTestWindow(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// The standard output of a shell command (for xprop, xclip, xdotool), absent when it cannot be
// run or ends with a non-zero status.
std::optional<std::string> command_output(const std::string& command);

}  // namespace vh::test
