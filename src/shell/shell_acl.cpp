#include "shell/shell_acl.hpp"

#include <algorithm>

#include "shell/app_context.hpp"

namespace vh::shell {

namespace {

constexpr std::string_view kGrantedOps[] = {
    "app.name",
    "app.version",
    "app.identifier",
    "event.emit",
    "event.emit_to",
    "event.listen",
    "event.unlisten",
    "window.inner_size",
    "window.outer_size",
    "window.inner_position",
    "window.outer_position",
    "window.current_monitor",
    "window.scale_factor",
    "window.is_visible",
    "window.is_focused",
    "window.is_maximized",
    "window.title",
    "window.theme",
    "window.toggle_maximize",
    "webview.size",
    "webview.position",
    "opener.open_url",
    "opener.reveal_item_in_dir",
};

// Whole families of operations that only read or touch nothing of the desktop.
constexpr std::string_view kGrantedPrefixes[] = {"path.", "image.", "resources.", "menu.",
                                                 "tray."};

bool is_app_window(std::string_view label) {
    return label == kMainWindowLabel || label == kCommandCenterLabel ||
           label == kDeveloperConsoleLabel;
}

}  // namespace

bool is_shell_op_allowed(std::string_view label, std::string_view op) {
    if (!is_app_window(label)) return false;
    if (op == "window.set_shape") return label == kMainWindowLabel;
    if (std::find(std::begin(kGrantedOps), std::end(kGrantedOps), op) != std::end(kGrantedOps)) {
        return true;
    }
    return std::any_of(std::begin(kGrantedPrefixes), std::end(kGrantedPrefixes),
                       [&](std::string_view prefix) {
                           return op.size() > prefix.size() && op.starts_with(prefix);
                       });
}

std::string op_not_allowed_text(std::string_view op, std::string_view label) {
    std::string text(op);
    text += " not allowed for window ";
    text.append(label);
    return text;
}

}  // namespace vh::shell
