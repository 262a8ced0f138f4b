// Synthetic pointer, button and key events reach the focused test window.

#include "x11_fixture.hpp"

#include <utility>
#include <vector>

#include "platform/volume.hpp"

// Xlib's macros clash with gtest, so it comes after every other header.
#include <X11/XF86keysym.h>
#include <X11/Xlib.h>

namespace vh::test {
namespace {

using platform::MouseAction;
using platform::VirtualKey;

using X11InputTest = X11Test;

TEST_F(X11InputTest, PointerMovesWhereItIsSent) {
    auto& input = *desktop_.input;
    ASSERT_TRUE(input.set_cursor_pos(200, 150));
    const auto at = input.cursor_pos();
    ASSERT_TRUE(at);
    EXPECT_EQ(*at, (platform::Point{200, 150}));
    const auto reported = command_output("xdotool getmouselocation");
    ASSERT_TRUE(reported);
    EXPECT_NE(reported->find("x:200 y:150"), std::string::npos) << *reported;
}

struct KeyCase {
    const char* name;
    std::vector<std::pair<VirtualKey, bool>> events;  // key, released
    std::vector<RecordedKey> expected;
};

TEST_F(X11InputTest, KeysReachTheFocusedWindowAsTheirKeysyms) {
    auto alpha = make_alpha();
    ASSERT_TRUE(alpha);
    ASSERT_TRUE(alpha->activate());
    const KeyCase cases[] = {
        {"letter", {{0x41, false}, {0x41, true}}, {{true, "a"}, {false, "a"}}},
        {"shifted letter",
         {{0x10, false}, {0x41, false}, {0x41, true}, {0x10, true}},
         {{true, "Shift_L"}, {true, "A"}, {false, "A"}, {false, "Shift_L"}}},
        {"enter", {{0x0D, false}, {0x0D, true}}, {{true, "Return"}, {false, "Return"}}},
        {"digit and punctuation",
         {{0x37, false}, {0x37, true}, {0xBF, false}, {0xBF, true}},
         {{true, "7"}, {false, "7"}, {true, "slash"}, {false, "slash"}}},
    };
    auto& input = *desktop_.input;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        alpha->clear_events();
        for (const auto& [vk, up] : c.events) ASSERT_TRUE(input.key(vk, up));
        EXPECT_TRUE(alpha->wait_for_keys(c.expected.size(), std::chrono::seconds(3)));
        EXPECT_EQ(alpha->keys(), c.expected);
    }
}

TEST_F(X11InputTest, VolumeKeysArePressedAndReleased) {
    auto alpha = make_alpha();
    ASSERT_TRUE(alpha);
    ASSERT_TRUE(alpha->activate());
    auto& input = *desktop_.input;
    struct Case {
        const char* keysym;
        Result<void> (*press)(platform::Input&);
    };
    const Case cases[] = {
        {"XF86AudioRaiseVolume", platform::volume_up},
        {"XF86AudioLowerVolume", platform::volume_down},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keysym);
        alpha->clear_events();
        ASSERT_TRUE(c.press(input));
        ASSERT_TRUE(alpha->wait_for_keys(2, std::chrono::seconds(3)));
        EXPECT_EQ(alpha->keys(), (std::vector<RecordedKey>{{true, c.keysym}, {false, c.keysym}}));
    }
}

TEST_F(X11InputTest, KeysymMissingFromTheKeymapIsBoundToASpareKeycode) {
    auto alpha = make_alpha();
    ASSERT_TRUE(alpha);
    ASSERT_TRUE(alpha->activate());

    // Take XF86AudioMute out of the server's keymap for the length of the test.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const KeyCode mute = XKeysymToKeycode(display, XF86XK_AudioMute);
    ASSERT_NE(mute, 0);
    int per_code = 0;
    KeySym* saved = XGetKeyboardMapping(display, mute, 1, &per_code);
    ASSERT_NE(saved, nullptr);
    std::vector<KeySym> none(static_cast<std::size_t>(per_code), NoSymbol);
    XChangeKeyboardMapping(display, mute, per_code, none.data(), 1);
    XSync(display, False);

    // The backend, opened before the change, must not use its stale copy of the map.
    const auto pressed = platform::volume_mute(*desktop_.input);
    const bool received = alpha->wait_for_keys(2, std::chrono::seconds(3));
    const auto codes = alpha->keycodes();
    // The spare keycode keeps the keysym after the event, for the receiver to look up.
    KeySym bound = NoSymbol;
    if (codes.size() == 2) {
        int columns = 0;
        KeySym* syms = XGetKeyboardMapping(display, static_cast<KeyCode>(codes[0]), 1, &columns);
        if (syms != nullptr) {
            bound = syms[0];
            XFree(syms);
        }
    }

    XChangeKeyboardMapping(display, mute, per_code, saved, 1);
    XFree(saved);
    XSync(display, False);
    XCloseDisplay(display);

    ASSERT_TRUE(pressed);
    ASSERT_TRUE(received);
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(codes[0], codes[1]);
    EXPECT_NE(codes[0], mute);
    EXPECT_EQ(bound, XF86XK_AudioMute);
    const auto keys = alpha->keys();
    EXPECT_TRUE(keys[0].press);
    EXPECT_FALSE(keys[1].press);
}

TEST_F(X11InputTest, CodeOutsideTheTableIsRefused) {
    auto& input = *desktop_.input;
    const auto win = input.key(platform::vk::Win, false);
    ASSERT_FALSE(win);
    EXPECT_EQ(win.error(), "No key for virtual-key code 0x5B");
    const auto f4 = input.key(platform::vk::F4, true);
    ASSERT_FALSE(f4);
    EXPECT_EQ(f4.error(), "No key for virtual-key code 0x73");
}

TEST_F(X11InputTest, ButtonsOneAndThreeLandAtThePointer) {
    auto alpha = make_alpha();
    ASSERT_TRUE(alpha);
    ASSERT_TRUE(alpha->activate());
    auto& input = *desktop_.input;
    ASSERT_TRUE(input.set_cursor_pos(300, 250));
    for (const auto action : {MouseAction::LeftDown, MouseAction::LeftUp, MouseAction::RightDown,
                              MouseAction::RightUp}) {
        ASSERT_TRUE(input.mouse(action));
    }
    ASSERT_TRUE(alpha->wait_for_buttons(4, std::chrono::seconds(3)));
    EXPECT_EQ(alpha->buttons(), (std::vector<RecordedButton>{{true, 1, 300, 250},
                                                             {false, 1, 300, 250},
                                                             {true, 3, 300, 250},
                                                             {false, 3, 300, 250}}));
}

}  // namespace
}  // namespace vh::test
