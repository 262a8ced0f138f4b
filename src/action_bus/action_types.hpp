#pragma once
// The action bus's records: what kind of handler runs an action, the request and the answer.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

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

}  // namespace vh::action_bus
