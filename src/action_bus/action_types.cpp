#include "action_bus/action_types.hpp"

#include <ostream>

namespace vh::action_bus {

std::string_view action_type_name(ActionType type) {
    switch (type) {
        case ActionType::DesktopControl: return "DesktopControl";
        case ActionType::BrowserControl: return "BrowserControl";
        case ActionType::MemoryAccess: return "MemoryAccess";
        case ActionType::ScreenAnalysis: return "ScreenAnalysis";
        case ActionType::PlannerExecution: return "PlannerExecution";
        case ActionType::PluginExecution: return "PluginExecution";
        case ActionType::GroqReasoning: return "GroqReasoning";
    }
    return "DesktopControl";
}

std::optional<ActionType> action_type_from_name(std::string_view name) {
    for (const ActionType type : kActionTypes) {
        if (action_type_name(type) == name) return type;
    }
    return std::nullopt;
}

}  // namespace vh::action_bus

namespace vh::action_bus {
namespace {

OrderedJson optional_count(const std::optional<std::uint64_t>& count) {
    return count ? OrderedJson(*count) : OrderedJson(nullptr);
}

Result<const Json*> member(const Json& object, const char* name) {
    const auto found = object.find(name);
    if (found == object.end()) return err(std::string("missing field `") + name + "`");
    return &*found;
}

Error wrong_kind(const char* name, const char* expected) {
    return err(std::string("invalid type for `") + name + "`: expected " + expected);
}

Result<std::string> text_member(const Json& object, const char* name) {
    auto value = member(object, name);
    if (!value) return Error{value.error()};
    if (!(*value)->is_string()) return wrong_kind(name, "a string");
    return (*value)->get<std::string>();
}

Result<std::optional<std::uint64_t>> count_member(const Json& object, const char* name) {
    const auto found = object.find(name);
    if (found == object.end() || found->is_null()) return std::optional<std::uint64_t>{};
    if (!found->is_number_unsigned()) return wrong_kind(name, "an unsigned integer");
    return std::optional<std::uint64_t>(found->get<std::uint64_t>());
}

Result<std::map<std::string, std::string>> args_member(const Json& object) {
    auto value = member(object, "args");
    if (!value) return Error{value.error()};
    if (!(*value)->is_object()) return wrong_kind("args", "an object");
    std::map<std::string, std::string> args;
    for (const auto& [key, item] : (*value)->items()) {
        if (!item.is_string()) return wrong_kind("args", "string values");
        args.emplace(key, item.get<std::string>());
    }
    return args;
}

}  // namespace

OrderedJson to_json(ActionType type) { return OrderedJson(std::string(action_type_name(type))); }

OrderedJson to_json(const ActionRequest& request) {
    OrderedJson args = OrderedJson::object();
    for (const auto& [key, value] : request.args) args[key] = value;
    OrderedJson json = OrderedJson::object();
    json["action_type"] = to_json(request.action_type);
    json["category"] = request.category;
    json["action_id"] = request.action_id;
    json["args"] = std::move(args);
    json["timeout_seconds"] = optional_count(request.timeout_seconds);
    json["max_retries"] = optional_count(request.max_retries);
    return json;
}

OrderedJson to_json(const ActionResponse& response) {
    OrderedJson json = OrderedJson::object();
    json["success"] = response.success;
    json["output"] = response.output;
    json["error"] = response.error ? OrderedJson(*response.error) : OrderedJson(nullptr);
    return json;
}

void PrintTo(const ActionResponse& response, std::ostream* out) {
    *out << to_json(response).dump();
}

Result<ActionType> action_type_from_json(const Json& value) {
    if (!value.is_string()) return err("invalid type for `action_type`: expected a string");
    const auto name = value.get<std::string>();
    const auto type = action_type_from_name(name);
    if (!type) return err("unknown variant `" + name + "`");
    return *type;
}

Result<ActionRequest> request_from_json(const Json& value) {
    if (!value.is_object()) return err("invalid type: expected an ActionRequest object");
    auto type_value = member(value, "action_type");
    if (!type_value) return Error{type_value.error()};
    auto type = action_type_from_json(**type_value);
    if (!type) return Error{type.error()};
    auto category = text_member(value, "category");
    if (!category) return Error{category.error()};
    auto action_id = text_member(value, "action_id");
    if (!action_id) return Error{action_id.error()};
    auto args = args_member(value);
    if (!args) return Error{args.error()};
    auto timeout = count_member(value, "timeout_seconds");
    if (!timeout) return Error{timeout.error()};
    auto retries = count_member(value, "max_retries");
    if (!retries) return Error{retries.error()};
    return ActionRequest{*type,          std::move(*category), std::move(*action_id),
                         std::move(*args), *timeout,           *retries};
}

Result<ActionResponse> response_from_json(const Json& value) {
    if (!value.is_object()) return err("invalid type: expected an ActionResponse object");
    auto success = member(value, "success");
    if (!success) return Error{success.error()};
    if (!(*success)->is_boolean()) return wrong_kind("success", "a boolean");
    auto output = text_member(value, "output");
    if (!output) return Error{output.error()};
    std::optional<std::string> error;
    const auto found = value.find("error");
    if (found != value.end() && !found->is_null()) {
        if (!found->is_string()) return wrong_kind("error", "a string or null");
        error = found->get<std::string>();
    }
    return ActionResponse{(*success)->get<bool>(), std::move(*output), std::move(error)};
}

}  // namespace vh::action_bus
