// Clipboard and selection are read, never provoked: no key goes out, the clipboard keeps its
// content and nothing waits.

#include "environment_awareness/clipboard_context.hpp"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "environment_awareness/capture.hpp"
#include "platform/fake/fake_platform.hpp"

namespace vh::environment_awareness {
namespace {

using Text = std::optional<std::string>;

// Puts the text on the fake clipboard, or empties it for an absent text.
void put_on_clipboard(platform::fake::FakeDesktop& desktop, const Text& text) {
    if (text) {
        ASSERT_TRUE(desktop.write_text(*text));
    } else {
        ASSERT_TRUE(desktop.clear());
    }
}

struct ClipboardCase {
    Text clipboard;
    Text primary;
    Text clipboard_text;
    Text selected_text;
};

const ClipboardCase kClipboardCases[] = {
    {"abc", "xyz", "abc", "xyz"},
    {"abc", std::nullopt, "abc", std::nullopt},
    {std::nullopt, "xyz", std::nullopt, "xyz"},
    {"", "xyz", "", "xyz"},
    {"abc", "abc", "abc", std::nullopt},
    {"abc", "", "abc", std::nullopt},
    {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    {std::nullopt, "", std::nullopt, std::nullopt},
    {"", "", "", std::nullopt},
    // Equal means byte for byte: a case difference is a different selection.
    {"abc", "ABC", "abc", "ABC"},
};

TEST(ClipboardContext, SelectionIsPrimaryWhenItDiffersFromTheClipboard) {
    for (const ClipboardCase& c : kClipboardCases) {
        SCOPED_TRACE(c.clipboard.value_or("<absent>") + " / " + c.primary.value_or("<absent>"));
        auto fakes = platform::fake::make_fake_platform();
        // A copying app in front: a Ctrl+C would put its selection on the clipboard.
        const auto editor = fakes.desktop->add_window(
            {.title = "notes.txt - Editor", .pid = 3, .image_path = "/usr/bin/code",
             .selection = "copied by Ctrl+C"});
        ASSERT_TRUE(fakes.desktop->set_foreground(editor));
        put_on_clipboard(*fakes.desktop, c.clipboard);
        fakes.desktop->set_primary(c.primary);

        EXPECT_EQ(clipboard_context::capture(fakes.platform()),
                  (ClipboardInfo{c.clipboard_text, c.selected_text}));
        const EnvironmentContext snapshot = capture(fakes.platform());
        EXPECT_EQ(snapshot.clipboard, (ClipboardInfo{c.clipboard_text, c.selected_text}));

        EXPECT_TRUE(fakes.desktop->input_log().empty());
        EXPECT_EQ(fakes.desktop->read_text(), c.clipboard);
        EXPECT_TRUE(fakes.clock->pauses().empty());
        EXPECT_TRUE(fakes.clock->waits().empty());
    }
}

TEST(ClipboardContext, NativeReadAndWriteGoThroughTheClipboard) {
    auto fakes = platform::fake::make_fake_platform();
    const platform::Platform platform = fakes.platform();
    EXPECT_EQ(clipboard_context::get_clipboard_text_native(platform), std::nullopt);

    clipboard_context::set_clipboard_text_native(platform, "héllo ✓");
    EXPECT_EQ(fakes.desktop->read_text(), "héllo ✓");
    EXPECT_EQ(clipboard_context::get_clipboard_text_native(platform), "héllo ✓");

    clipboard_context::set_clipboard_text_native(platform, "");
    EXPECT_EQ(clipboard_context::get_clipboard_text_native(platform), "");

    // A refused write reports nothing and leaves the clipboard as it was.
    fakes.desktop->fail(platform::fake::FakeDesktop::Op::WriteText, "clipboard is busy");
    clipboard_context::set_clipboard_text_native(platform, "lost");
    EXPECT_EQ(fakes.desktop->read_text(), "");
}

TEST(ClipboardContext, NoClipboardSeamReadsAsNothing) {
    const platform::Platform none;
    EXPECT_EQ(clipboard_context::capture(none), ClipboardInfo{});
    EXPECT_EQ(clipboard_context::get_clipboard_text_native(none), std::nullopt);
    clipboard_context::set_clipboard_text_native(none, "ignored");
}

}  // namespace
}  // namespace vh::environment_awareness
