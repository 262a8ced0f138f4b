#pragma once
// The action bus's records: what kind of handler runs an action, the request and the answer.

#include <array>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "core/result.hpp"

namespace vh::action_bus {

// The bus keeps one handler per value.
enum class ActionType : std::uint8_t {
    DesktopControl,
    BrowserControl,
    MemoryAccess,
    ScreenAnalysis,
    PlannerExecution,
    PluginExecution,
    GroqReasoning,
};

inline constexpr std::array<ActionType, 7> kActionTypes = {
    ActionType::DesktopControl, ActionType::BrowserControl,   ActionType::MemoryAccess,
    ActionType::ScreenAnalysis, ActionType::PlannerExecution, ActionType::PluginExecution,
    ActionType::GroqReasoning,
};

// The value's name, as console and developer-console lines show it.
std::string_view action_type_name(ActionType type);
std::optional<ActionType> action_type_from_name(std::string_view name);

// One action to run. Copied freely.
struct ActionRequest {
    ActionType action_type = ActionType::DesktopControl;
    std::string category;   // picks the legacy executor when no handler knows the action
    std::string action_id;  // the verb
    std::map<std::string, std::string> args;
    std::optional<std::uint64_t> timeout_seconds;  // none: the bus's default
    std::optional<std::uint64_t> max_retries;      // none: the bus's default

    friend bool operator==(const ActionRequest&, const ActionRequest&) = default;
};

// The one way handlers and plug-ins answer: the sentence for the user on success, or an error
// sentence on failure.
struct ActionResponse {
    bool success = false;
    std::string output;
    std::optional<std::string> error;

    static ActionResponse succeeded(std::string output) { return {true, std::move(output), {}}; }
    static ActionResponse failed(std::string error) { return {false, {}, std::move(error)}; }

    friend bool operator==(const ActionResponse&, const ActionResponse&) = default;
};

// JSON forms, members in field order: a type is its name as a string; a request is
// {"action_type","category","action_id","args","timeout_seconds","max_retries"} with args as an
// object and absent counts as null; a response is {"success","output","error"}, error null
// when absent.
OrderedJson to_json(ActionType type);
OrderedJson to_json(const ActionRequest& request);
OrderedJson to_json(const ActionResponse& response);

// Read back by member name; member order does not matter. Absent or null optional members are
// none; a missing required member, a value of the wrong kind or an unknown type name is an
// error.
Result<ActionType> action_type_from_json(const Json& value);
Result<ActionRequest> request_from_json(const Json& value);
Result<ActionResponse> response_from_json(const Json& value);

// How test frameworks show the records: a response as its JSON form, a request as its printed
// form (printed_form.hpp).
void PrintTo(const ActionResponse& response, std::ostream* out);
void PrintTo(const ActionRequest& request, std::ostream* out);

}  // namespace vh::action_bus
