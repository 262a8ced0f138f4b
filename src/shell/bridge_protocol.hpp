#pragma once
// The text formats between the desktop shell and the page bridge (bridge.js): the injected
// script, requests, replies, event delivery and console lines. Every text that reaches script
// source is JSON written with only ASCII characters, so no page text can end a string or a
// script early.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "core/result.hpp"

namespace vh::shell {

inline constexpr const char* kMalformedBridgeMessage = "malformed bridge message";

// The script injected into a window: the bridge source wrapped in a function that receives the
// window's label as a JSON string.
std::string bridge_user_script(std::string_view label, std::string_view bridge_source);

struct BridgeRequest {
    enum class Kind { Command, ShellOp };
    Kind kind = Kind::Command;
    std::string name;
    Json args = Json::object();
};

// {"cmd": name, "args": {...}} or {"op": name, "args": {...}} ("args" may be left out); any
// other text fails with kMalformedBridgeMessage.
Result<BridgeRequest> parse_bridge_request(std::string_view text);

// {"ok":true,"value":...} or {"ok":false,"error":"text"}, in ASCII.
std::string bridge_reply(const Result<OrderedJson>& outcome);

// window.__HALVEX_BRIDGE__.__deliver({"event":name,"payload":payload,"id":id}), pure ASCII.
std::string event_script(std::uint64_t id, const std::string& name, const OrderedJson& payload);

// A page text made fit for one log line: valid UTF-8 (bad bytes become U+FFFD) and every control
// character escaped (\n, \r, \t, others as \u00XX).
std::string one_line(std::string_view text);

// `Page: [<label>] <level>: <text>` with the label, level and text made one line.
std::string console_line(std::string_view label, std::string_view level, std::string_view text);

}  // namespace vh::shell
