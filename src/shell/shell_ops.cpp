#include "shell/shell_ops.hpp"

#include <string>

#include "rt/catch_all.hpp"
#include "shell/open_url.hpp"
#include "shell/shell_acl.hpp"

namespace vh::shell {

namespace {

constexpr std::string_view kGrantedPrefixes[] = {"path.", "image.", "resources.", "menu.",
                                                 "tray."};

// Granted names that have no body on this system.
constexpr std::string_view kUnavailable[] = {
    "event.emit_to",         "event.listen",          "event.unlisten",
    "window.outer_size",     "window.inner_position", "window.outer_position",
    "window.current_monitor", "window.is_focused",    "window.is_maximized",
    "window.title",          "window.theme",          "webview.size",
    "webview.position",
};

bool is_unavailable(std::string_view op) {
    for (const auto name : kUnavailable) {
        if (name == op) return true;
    }
    for (const auto prefix : kGrantedPrefixes) {
        if (op.starts_with(prefix)) return true;
    }
    return false;
}

template <class T>
Result<OrderedJson> as_json(Result<T> outcome) {
    if (!outcome) return err(outcome.error());
    return OrderedJson(*outcome);
}

Result<OrderedJson> as_nothing(Result<void> outcome) {
    if (!outcome) return err(outcome.error());
    return OrderedJson();
}

Result<OrderedJson> size_json(Result<PhysicalSize> size) {
    if (!size) return err(size.error());
    OrderedJson value;
    value["width"] = size->width;
    value["height"] = size->height;
    return value;
}

Result<OrderedJson> run_granted(const ShellOpHost& host, std::string_view op, const Json& args) {
    if (op == "app.name") return OrderedJson(host.identity->product_name);
    if (op == "app.version") return OrderedJson(host.identity->version_text);
    if (op == "app.identifier") return OrderedJson(host.identity->identifier);
    if (op == "event.emit") {
        const auto name = args.find("event");
        if (name == args.end() || !name->is_string()) {
            return err("event.emit needs an event name");
        }
        const auto payload = args.find("payload");
        host.emit(name->get<std::string>(),
                  payload == args.end() ? OrderedJson() : OrderedJson::parse(payload->dump()));
        return OrderedJson();
    }
    if (op == "window.inner_size") return size_json(host.inner_size());
    if (op == "window.scale_factor") return as_json(host.scale_factor());
    if (op == "window.is_visible") return as_json(host.is_visible());
    if (op == "window.toggle_maximize") return as_nothing(host.toggle_maximize());
    if (op == "window.set_shape") {
        if (!host.set_shape) return err(op_not_available_text(op));
        auto shape = parse_window_shape(args);
        if (!shape) return err(shape.error());
        return as_nothing(host.set_shape(*shape));
    }
    if (op == "opener.open_url") {
        const auto url = args.find("url");
        if (url == args.end() || !url->is_string()) return err(kOnlyWebAddressesText);
        return as_nothing(open_url(host.launcher, url->get<std::string>()));
    }
    if (op == "opener.reveal_item_in_dir") return err(kRevealNotAvailableText);
    if (is_unavailable(op)) return err(op_not_available_text(op));
    return err(unknown_op_text(op));
}

}  // namespace

std::string op_not_available_text(std::string_view op) {
    return "shell operation " + std::string(op) + " is not available";
}

std::string unknown_op_text(std::string_view op) {
    return "unknown shell operation: " + std::string(op);
}

Result<OrderedJson> run_shell_op(const ShellOpHost& host, std::string_view label,
                                 std::string_view op, const Json& args) {
    if (!is_shell_op_allowed(label, op)) return err(op_not_allowed_text(op, label));
    auto run = [&] { return run_granted(host, op, args); };
    return rt::run_catching(run);
}

}  // namespace vh::shell
