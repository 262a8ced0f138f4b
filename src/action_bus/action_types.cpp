#include "action_bus/action_types.hpp"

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
