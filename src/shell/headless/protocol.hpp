#pragma once
// The headless driver's line protocol.
//
// In, one JSON object per line:
//   {"id": <integer>, "window": "<label>", "cmd": "<command>", "args": {...}}
//     ("window" defaults to "main", "args" to {})
//   {"id": <integer>, "shell": "<request>"}
//     ("windows": the window list; "stats": resident memory, heap in use, SQLite's part of
//     the heap, threads and open descriptors of the process)
// Out, one compact JSON object per line:
//   {"id":n,"ok":true,"value":<value or null>}    {"id":n,"ok":false,"error":"<text>"}
//   {"event":"<name>","payload":<JSON>}
// A line that cannot be used is answered with "id" null and "invalid request: <reason>": so is
// a line longer than kMaxRequestBytes (refused unread) or nested deeper than kMaxRequestDepth.

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "core/json.hpp"
#include "core/result.hpp"

namespace vh::shell::headless {

// 4 MiB: far above any page's call, small enough that a runaway writer costs little.
inline constexpr std::size_t kMaxRequestBytes = 4 * 1024 * 1024;
// Arrays and objects inside one request line; a copy of the arguments recurses once per level.
inline constexpr std::size_t kMaxRequestDepth = 512;

struct CommandRequest {
    OrderedJson id;
    std::string window;
    std::string command;
    Json args;
};

struct ShellRequest {
    OrderedJson id;
    std::string name;
};

struct InvalidRequest {
    std::string reason;
};

struct BlankLine {};

using Request = std::variant<BlankLine, CommandRequest, ShellRequest, InvalidRequest>;

// A line of more than kMaxRequestBytes bytes is refused without being read as JSON.
Request parse_request(std::string_view line);

std::string answer_line(const OrderedJson& id, const Result<OrderedJson>& outcome);
std::string invalid_request_line(const std::string& reason);
std::string event_line(const std::string& name, const OrderedJson& payload);
std::string unknown_shell_request_text(const std::string& name);

}  // namespace vh::shell::headless
