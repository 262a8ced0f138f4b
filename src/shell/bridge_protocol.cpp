#include "shell/bridge_protocol.hpp"

#include <cstdio>

#include "text/utf8.hpp"

namespace vh::shell {

namespace {

constexpr int kNoIndent = -1;

std::string ascii_json(const OrderedJson& value) {
    return value.dump(kNoIndent, ' ', true, OrderedJson::error_handler_t::replace);
}

}  // namespace

std::string bridge_user_script(std::string_view label, std::string_view bridge_source) {
    std::string script = "(function (label) {\n";
    script.append(bridge_source);
    script += "\n})(";
    script += ascii_json(OrderedJson(std::string(label)));
    script += ");\n";
    return script;
}

Result<BridgeRequest> parse_bridge_request(std::string_view text) {
    const Json message = Json::parse(text, nullptr, false);
    if (!message.is_object()) return err(kMalformedBridgeMessage);
    const bool is_command = message.contains("cmd");
    const bool is_op = message.contains("op");
    if (is_command == is_op) return err(kMalformedBridgeMessage);
    const Json& name = message.at(is_command ? "cmd" : "op");
    if (!name.is_string()) return err(kMalformedBridgeMessage);
    BridgeRequest request;
    request.kind = is_command ? BridgeRequest::Kind::Command : BridgeRequest::Kind::ShellOp;
    request.name = name.get<std::string>();
    if (const auto args = message.find("args"); args != message.end()) {
        if (!args->is_object()) return err(kMalformedBridgeMessage);
        request.args = *args;
    }
    return request;
}

std::string bridge_reply(const Result<OrderedJson>& outcome) {
    OrderedJson reply;
    reply["ok"] = static_cast<bool>(outcome);
    if (outcome) {
        reply["value"] = *outcome;
    } else {
        reply["error"] = outcome.error();
    }
    return ascii_json(reply);
}

std::string event_script(std::uint64_t id, const std::string& name, const OrderedJson& payload) {
    OrderedJson envelope;
    envelope["event"] = name;
    envelope["payload"] = payload;
    envelope["id"] = id;
    return "window.__HALVEX_BRIDGE__.__deliver(" + ascii_json(envelope) + ")";
}

std::string one_line(std::string_view text) {
    const std::string valid = text::utf8_lossy(text);
    std::string line;
    line.reserve(valid.size());
    for (const char c : valid) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            line += "\\n";
        } else if (c == '\r') {
            line += "\\r";
        } else if (c == '\t') {
            line += "\\t";
        } else if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            line += escaped;
        } else {
            line += c;
        }
    }
    return line;
}

std::string console_line(std::string_view label, std::string_view level, std::string_view text) {
    return "Page: [" + one_line(label) + "] " + one_line(level) + ": " + one_line(text);
}

}  // namespace vh::shell
