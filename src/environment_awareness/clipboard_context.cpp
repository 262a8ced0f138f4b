#include "environment_awareness/clipboard_context.hpp"

#include <utility>

namespace vh::environment_awareness::clipboard_context {

ClipboardInfo capture(const platform::Platform& platform) {
    ClipboardInfo info;
    if (platform.clipboard == nullptr) return info;
    info.clipboard_text = get_clipboard_text_native(platform);
    auto selection = platform.clipboard->read_primary();
    if (selection && !selection->empty() && selection != info.clipboard_text) {
        info.selected_text = std::move(selection);
    }
    return info;
}

std::optional<std::string> get_clipboard_text_native(const platform::Platform& platform) {
    if (platform.clipboard == nullptr) return std::nullopt;
    return platform.clipboard->read_text();
}

void set_clipboard_text_native(const platform::Platform& platform, std::string_view text) {
    if (platform.clipboard == nullptr) return;
    // Nothing to report: a write the system refuses leaves the clipboard as it was.
    (void)platform.clipboard->write_text(text);
}

}  // namespace vh::environment_awareness::clipboard_context
