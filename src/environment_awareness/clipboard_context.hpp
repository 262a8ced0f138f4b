#pragma once
// The clipboard's text and the user's selection, read without sending any key: the selection
// is the PRIMARY selection an application keeps while text is selected in it. A snapshot thus
// never writes, empties or waits on the clipboard, and every format on it survives.

#include <optional>
#include <string>
#include <string_view>

#include "environment_awareness/environment_context.hpp"
#include "platform/platform.hpp"

namespace vh::environment_awareness::clipboard_context {

// clipboard_text: the clipboard's text (present and empty for an empty text, absent when it
// holds none or cannot be read). selected_text: the selection when it is present, not empty and
// not byte for byte the clipboard's text; otherwise absent. Without a clipboard seam both are
// absent.
ClipboardInfo capture(const platform::Platform& platform);

// The clipboard's text, absent when there is none or no clipboard can be reached.
std::optional<std::string> get_clipboard_text_native(const platform::Platform& platform);

// Replaces the clipboard's content with the text. Reports nothing: a clipboard that cannot be
// reached or written stays as it was.
void set_clipboard_text_native(const platform::Platform& platform, std::string_view text);

}  // namespace vh::environment_awareness::clipboard_context
