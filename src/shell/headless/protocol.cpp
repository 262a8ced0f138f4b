#include "shell/headless/protocol.hpp"

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/json_bounded.hpp"

namespace vh::shell::headless {

namespace {

bool is_blank(std::string_view line) {
    return std::all_of(line.begin(), line.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
    });
}

// The id as the answer repeats it: signed, or unsigned above the signed range.
OrderedJson id_of(const Json& id) {
    if (id.is_number_unsigned()) return OrderedJson(id.get<std::uint64_t>());
    return OrderedJson(id.get<std::int64_t>());
}

// A string member, or `fallback` when absent; anything but a string is an error.
Result<std::string> string_member(const Json& object, const char* key, const char* fallback) {
    const auto found = object.find(key);
    if (found == object.end()) return std::string(fallback);
    if (!found->is_string()) return err(std::string("\"") + key + "\" must be a string");
    return found->get<std::string>();
}

Request parse_object(const Json& object) {
    if (!object.is_object()) return InvalidRequest{"not a JSON object"};
    const auto id = object.find("id");
    if (id == object.end()) return InvalidRequest{"\"id\" is missing"};
    if (!id->is_number_integer()) return InvalidRequest{"\"id\" must be an integer"};
    const bool has_cmd = object.contains("cmd");
    const bool has_shell = object.contains("shell");
    if (has_cmd == has_shell) {
        return InvalidRequest{has_cmd ? "both \"cmd\" and \"shell\" are given"
                                      : "neither \"cmd\" nor \"shell\" is given"};
    }
    if (has_shell) {
        auto name = string_member(object, "shell", "");
        if (!name) return InvalidRequest{name.error()};
        return ShellRequest{id_of(*id), std::move(*name)};
    }
    auto command = string_member(object, "cmd", "");
    if (!command) return InvalidRequest{command.error()};
    auto window = string_member(object, "window", "main");
    if (!window) return InvalidRequest{window.error()};
    Json args = Json::object();
    if (const auto found = object.find("args"); found != object.end()) {
        if (!found->is_object()) return InvalidRequest{"\"args\" must be an object"};
        args = *found;
    }
    return CommandRequest{id_of(*id), std::move(*window), std::move(*command), std::move(args)};
}

}  // namespace

Request parse_request(std::string_view line) {
    if (line.size() > kMaxRequestBytes) {
        return InvalidRequest{"the line is longer than " + std::to_string(kMaxRequestBytes) +
                              " bytes (4 MiB)"};
    }
    if (is_blank(line)) return BlankLine{};
    auto parsed = parse_json_bounded(line, kMaxRequestDepth);
    if (!parsed) {
        if (parsed.error().starts_with(kNestedTooDeep)) return InvalidRequest{parsed.error()};
        return InvalidRequest{"not JSON: " + parsed.error()};
    }
    return parse_object(*parsed);
}

std::string answer_line(const OrderedJson& id, const Result<OrderedJson>& outcome) {
    OrderedJson line;
    line["id"] = id;
    line["ok"] = outcome.has_value();
    if (outcome) {
        line["value"] = *outcome;
    } else {
        line["error"] = outcome.error();
    }
    return dump_compact(line);
}

std::string invalid_request_line(const std::string& reason) {
    return answer_line(OrderedJson(nullptr), err("invalid request: " + reason));
}

std::string event_line(const std::string& name, const OrderedJson& payload) {
    OrderedJson line;
    line["event"] = name;
    line["payload"] = payload;
    return dump_compact(line);
}

std::string unknown_shell_request_text(const std::string& name) {
    return "unknown shell request \"" + name + "\"";
}

}  // namespace vh::shell::headless
