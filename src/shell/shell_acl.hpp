#pragma once
// Which shell operations a page may ask for. Only the three windows of the application hold
// any right, and only to the granted set below; application commands are not shell operations
// and never pass through here.

#include <string>
#include <string_view>

namespace vh::shell {

// True only when label is one of the three windows and op is granted:
//   app.name, app.version, app.identifier;
//   event.emit, event.emit_to, event.listen, event.unlisten;
//   window.inner_size, outer_size, inner_position, outer_position, current_monitor,
//   scale_factor, is_visible, is_focused, is_maximized, title, theme, toggle_maximize;
//   webview.size, webview.position;
//   anything starting with path., image., resources., menu. or tray.;
//   opener.open_url, opener.reveal_item_in_dir;
//   and for the overlay window `main` only, window.set_shape (what its page draws; it neither
//   moves, resizes, shows nor hides the window).
bool is_shell_op_allowed(std::string_view label, std::string_view op);

// "<op> not allowed for window <label>"
std::string op_not_allowed_text(std::string_view op, std::string_view label);

}  // namespace vh::shell
