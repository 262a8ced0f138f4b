#pragma once
// The shell operations a page asks for through the bridge ({"op": name, "args": {...}}), with
// the same rules on every backend: the access check comes first (shell_acl.hpp), then the
// operation runs on the calling window through the host's callbacks. Of the granted operations
// these are carried out: app.name, app.version, app.identifier, event.emit, window.inner_size,
// window.scale_factor, window.is_visible, window.toggle_maximize, window.set_shape,
// opener.open_url; every other granted one answers "shell operation <op> is not available".

#include <functional>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "core/result.hpp"
#include "platform/launcher.hpp"
#include "shell/app_context.hpp"
#include "shell/window_options.hpp"
#include "shell/window_shape.hpp"

namespace vh::shell {

inline constexpr const char* kRevealNotAvailableText =
    "revealing items in folders is not available";

// What the operations reach; every callback acts on the calling window.
struct ShellOpHost {
    const AppIdentity* identity = nullptr;
    platform::Launcher* launcher = nullptr;
    std::function<void(const std::string& name, const OrderedJson& payload)> emit;
    std::function<Result<PhysicalSize>()> inner_size;
    std::function<Result<double>()> scale_factor;
    std::function<Result<bool>()> is_visible;
    std::function<Result<void>()> toggle_maximize;
    // Null where the backend has no window shapes: the op is then not available.
    std::function<Result<void>(const WindowShape&)> set_shape;
};

// "shell operation <op> is not available"
std::string op_not_available_text(std::string_view op);
// "unknown shell operation: <op>"
std::string unknown_op_text(std::string_view op);

// Runs one operation for the window `label`. Never throws.
Result<OrderedJson> run_shell_op(const ShellOpHost& host, std::string_view label,
                                 std::string_view op, const Json& args);

}  // namespace vh::shell
