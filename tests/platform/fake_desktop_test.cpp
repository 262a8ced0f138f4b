#include "platform/fake/fake_desktop.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/fake/fake_clock.hpp"

namespace vh::platform::fake {
namespace {

using namespace std::chrono_literals;

struct KeyPress {
    VirtualKey vk;
    bool up;
};

class FakeDesktopTest : public testing::Test {
protected:
    FakeDesktopTest() {
        editor_ = desktop_.add_window({.title = "notes.txt - Editor",
                                       .pid = 41,
                                       .image_path = "/usr/bin/editor",
                                       .selection = "selected words"});
        terminal_ = desktop_.add_window({.title = "Terminal", .pid = 42});
        EXPECT_TRUE(desktop_.write_text("before"));
    }

    void press(const std::vector<KeyPress>& keys) {
        for (const KeyPress& key : keys) {
            ASSERT_TRUE(desktop_.key(key.vk, key.up));
            clock_.advance(10ms);
        }
    }

    FakeClock clock_;
    FakeDesktop desktop_{clock_};
    WindowId editor_ = no_window;
    WindowId terminal_ = no_window;
};

TEST_F(FakeDesktopTest, CtrlCOnACopyingAppCopiesItsSelectionAndLogsTheKeysWithTheirTimes) {
    ASSERT_TRUE(desktop_.set_foreground(editor_));
    const auto start = clock_.steady_now();

    ASSERT_TRUE(desktop_.key(vk::Control, false));
    clock_.advance(2ms);
    ASSERT_TRUE(desktop_.key(vk::C, false));
    EXPECT_EQ(desktop_.read_text(), "selected words");  // copied at C down
    clock_.advance(10ms);
    ASSERT_TRUE(desktop_.key(vk::C, true));
    clock_.advance(1ms);
    ASSERT_TRUE(desktop_.key(vk::Control, true));

    EXPECT_EQ(desktop_.read_text(), "selected words");
    const std::vector<InputEvent> expected{
        InputEvent::key_event(start, vk::Control, false),
        InputEvent::key_event(start + 2ms, vk::C, false),
        InputEvent::key_event(start + 12ms, vk::C, true),
        InputEvent::key_event(start + 13ms, vk::Control, true),
    };
    EXPECT_EQ(desktop_.input_log(), expected);
}

TEST_F(FakeDesktopTest, KeysThatAreNotCtrlCOnAFrontCopyingAppCopyNothing) {
    const struct {
        const char* name;
        bool editor_in_front;
        std::vector<KeyPress> keys;
    } cases[] = {
        {"C without Ctrl", true, {{vk::C, false}, {vk::C, true}}},
        {"Ctrl released before C",
         true,
         {{vk::Control, false}, {vk::Control, true}, {vk::C, false}, {vk::C, true}}},
        {"C held before Ctrl", true, {{vk::C, false}, {vk::Control, false}}},
        {"Ctrl+V", true, {{vk::Control, false}, {vk::V, false}}},
        {"Shift+C", true, {{vk::Shift, false}, {vk::C, false}}},
        {"Ctrl+C to a window that does not copy",
         false,
         {{vk::Control, false}, {vk::C, false}, {vk::C, true}, {vk::Control, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        FakeDesktop desktop(clock);
        const WindowId editor = desktop.add_window({.title = "Editor", .selection = "words"});
        const WindowId other = desktop.add_window({.title = "Viewer"});
        ASSERT_TRUE(desktop.set_foreground(c.editor_in_front ? editor : other));
        ASSERT_TRUE(desktop.write_text("before"));
        for (const KeyPress& key : c.keys) ASSERT_TRUE(desktop.key(key.vk, key.up));
        EXPECT_EQ(desktop.read_text(), "before");
        EXPECT_EQ(desktop.input_log().size(), c.keys.size());
    }
}

TEST_F(FakeDesktopTest, CopyingAfterTheSelectionChangesCopiesTheNewSelection) {
    ASSERT_TRUE(desktop_.set_foreground(editor_));
    desktop_.set_selection(editor_, "second");
    press({{vk::Control, false}, {vk::C, false}, {vk::C, true}, {vk::Control, true}});
    EXPECT_EQ(desktop_.read_text(), "second");

    desktop_.set_selection(editor_, std::nullopt);  // no longer a copying app
    ASSERT_TRUE(desktop_.write_text("kept"));
    press({{vk::Control, false}, {vk::C, false}, {vk::C, true}, {vk::Control, true}});
    EXPECT_EQ(desktop_.read_text(), "kept");
}

TEST_F(FakeDesktopTest, WindowsKeepZOrderAndSetForegroundRaisesAndFocuses) {
    EXPECT_EQ(desktop_.foreground(), no_window);
    EXPECT_EQ(desktop_.windows_front_to_back(), (std::vector<WindowId>{terminal_, editor_}));

    ASSERT_TRUE(desktop_.set_foreground(editor_));
    EXPECT_EQ(desktop_.foreground(), editor_);
    EXPECT_EQ(desktop_.windows_front_to_back(), (std::vector<WindowId>{editor_, terminal_}));

    const WindowId hidden = desktop_.add_window({.title = "tray", .visible = false});
    EXPECT_EQ(desktop_.windows_front_to_back(),
              (std::vector<WindowId>{hidden, editor_, terminal_}));
    EXPECT_EQ(desktop_.foreground(), editor_);  // a new window does not take the focus
    EXPECT_FALSE(desktop_.is_visible(hidden));

    EXPECT_EQ(desktop_.set_foreground(999).error(), "no such window");
    EXPECT_EQ(desktop_.foreground(), editor_);
}

TEST_F(FakeDesktopTest, ReportsTitleProcessAndImagePathAndNothingForAGoneWindow) {
    EXPECT_EQ(desktop_.title(editor_), "notes.txt - Editor");
    EXPECT_EQ(desktop_.process_id(editor_), 41);
    const auto image = desktop_.image_path(41);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->string(), "/usr/bin/editor");
    EXPECT_FALSE(desktop_.image_path(42).has_value());  // its path is unknown
    EXPECT_TRUE(desktop_.is_visible(editor_));

    ASSERT_TRUE(desktop_.set_foreground(editor_));
    desktop_.remove_window(editor_);
    EXPECT_EQ(desktop_.title(editor_), "");
    EXPECT_EQ(desktop_.process_id(editor_), 0);
    EXPECT_FALSE(desktop_.is_visible(editor_));
    EXPECT_FALSE(desktop_.image_path(41).has_value());
    EXPECT_EQ(desktop_.foreground(), no_window);
    EXPECT_EQ(desktop_.windows_front_to_back(), (std::vector<WindowId>{terminal_}));
}

TEST_F(FakeDesktopTest, ShowSetsTheDisplayStateAndAMinimisedWindowStaysVisible) {
    const struct {
        ShowCmd command;
        bool minimised;
        bool maximised;
    } cases[] = {
        {ShowCmd::Minimize, true, false},
        {ShowCmd::ShowMaximized, false, true},
        {ShowCmd::Restore, false, false},
        {ShowCmd::Minimize, true, false},
        {ShowCmd::Restore, false, false},
    };
    const WindowId hidden = desktop_.add_window({.title = "hidden", .visible = false});
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.command));
        ASSERT_TRUE(desktop_.show(hidden, c.command));
        const auto window = desktop_.window(hidden);
        ASSERT_TRUE(window.has_value());
        EXPECT_EQ(window->minimised, c.minimised);
        EXPECT_EQ(window->maximised, c.maximised);
        EXPECT_TRUE(desktop_.is_visible(hidden));
    }
    EXPECT_EQ(desktop_.foreground(), no_window);  // showing does not focus
    EXPECT_EQ(desktop_.show(999, ShowCmd::Restore).error(), "no such window");
}

TEST_F(FakeDesktopTest, PointerMovesAndClicksAreLoggedWithTheirTimes) {
    const auto start = clock_.steady_now();
    ASSERT_TRUE(desktop_.set_cursor_pos(300, -20));
    clock_.advance(65ms);
    ASSERT_TRUE(desktop_.mouse(MouseAction::RightDown));
    clock_.advance(65ms);
    ASSERT_TRUE(desktop_.mouse(MouseAction::RightUp));

    EXPECT_EQ(desktop_.cursor_pos().value(), (Point{300, -20}));
    const std::vector<InputEvent> expected{
        InputEvent::cursor_event(start, Point{300, -20}),
        InputEvent::mouse_event(start + 65ms, MouseAction::RightDown),
        InputEvent::mouse_event(start + 130ms, MouseAction::RightUp),
    };
    EXPECT_EQ(desktop_.input_log(), expected);
    desktop_.clear_input_log();
    EXPECT_TRUE(desktop_.input_log().empty());
}

TEST_F(FakeDesktopTest, AFailingOperationChangesNothingAndLogsNothing) {
    ASSERT_TRUE(desktop_.set_foreground(editor_));
    desktop_.fail(FakeDesktop::Op::Key, "no display");
    desktop_.fail(FakeDesktop::Op::WriteText, "clipboard busy");
    desktop_.fail(FakeDesktop::Op::SetCursorPos, "no pointer");

    EXPECT_EQ(desktop_.key(vk::Control, false).error(), "no display");
    EXPECT_EQ(desktop_.key(vk::C, false).error(), "no display");
    EXPECT_EQ(desktop_.write_text("new").error(), "clipboard busy");
    EXPECT_EQ(desktop_.set_cursor_pos(5, 5).error(), "no pointer");
    EXPECT_EQ(desktop_.read_text(), "before");
    EXPECT_EQ(desktop_.cursor_pos().value(), (Point{0, 0}));
    EXPECT_TRUE(desktop_.input_log().empty());

    desktop_.fail(FakeDesktop::Op::Key, std::nullopt);
    press({{vk::Control, false}, {vk::C, false}});
    EXPECT_EQ(desktop_.read_text(), "selected words");
    EXPECT_EQ(desktop_.input_log().size(), 2u);
}

TEST_F(FakeDesktopTest, ClipboardHoldsTextUntilClearedAndPrimaryIsSeparate) {
    EXPECT_EQ(desktop_.read_text(), "before");
    ASSERT_TRUE(desktop_.write_text(""));
    EXPECT_EQ(desktop_.read_text(), "");  // empty text is still text
    ASSERT_TRUE(desktop_.clear());
    EXPECT_EQ(desktop_.read_text(), std::nullopt);

    EXPECT_EQ(desktop_.read_primary(), std::nullopt);
    desktop_.set_primary("highlighted");
    EXPECT_EQ(desktop_.read_primary(), "highlighted");
    EXPECT_EQ(desktop_.read_text(), std::nullopt);
}

TEST_F(FakeDesktopTest, CharactersMapToKeysOfTheUsLayout) {
    EXPECT_EQ(desktop_.key_for_char(U'a'), (CharKey{0x41, false}));
    EXPECT_EQ(desktop_.key_for_char(U'A'), (CharKey{0x41, true}));
    EXPECT_EQ(desktop_.key_for_char(U'é'), std::nullopt);
}

}  // namespace
}  // namespace vh::platform::fake
