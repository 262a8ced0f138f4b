#include "ipc/command_table.hpp"

#include <array>

namespace vh::ipc {
namespace {

constexpr CommandKind kSync = CommandKind::Sync;
constexpr CommandKind kAsync = CommandKind::Async;

constexpr ShellArgs kNone{};
constexpr ShellArgs kState{.state = true};
constexpr ShellArgs kWindow{.window = true};
constexpr ShellArgs kApp{.app = true};
constexpr ShellArgs kStateApp{.state = true, .app = true};

constexpr std::span<const PageArg> kNoArgs{};
constexpr PageArg kMessage[] = {{"message", ArgType::String}};
constexpr PageArg kSettings[] = {{"settings", ArgType::Any}};
constexpr PageArg kEnabled[] = {{"enabled", ArgType::Boolean}};
constexpr PageArg kText[] = {{"text", ArgType::String}};
constexpr PageArg kActionArgs[] = {{"action", ArgType::String}, {"args", ArgType::Any}};
constexpr PageArg kGoal[] = {{"goal", ArgType::String}};

constexpr std::array<CommandEntry, kCommandCount> kTable{{
    {"check_dependencies", kSync, kNoArgs, kNone},
    {"download_dependencies", kAsync, kNoArgs, kApp},
    {"js_console_log", kSync, kMessage, kNone},
    {"get_system_stats", kSync, kNoArgs, kState},
    {"load_settings", kSync, kNoArgs, kState},
    {"save_settings", kSync, kSettings, kState},
    {"toggle_startup", kSync, kEnabled, kNone},
    {"toggle_ocr", kSync, kEnabled, kNone},
    {"toggle_developer_console", kAsync, kNoArgs, kApp},
    {"process_intent", kAsync, kText, kStateApp},
    {"stop_speech", kSync, kNoArgs, kNone},
    {"capture_environment_context", kSync, kNoArgs, kNone},
    {"capture_memory_summary", kAsync, kNoArgs, kApp},
    {"run_memory_forgetting", kSync, kNoArgs, kState},
    {"consolidate_all_memories", kAsync, kNoArgs, kApp},
    {"get_ranked_memories", kAsync, kNoArgs, kState},
    {"get_memory_graph", kSync, kNoArgs, kState},
    {"get_learned_habits", kSync, kNoArgs, kState},
    {"get_habit_predictions", kSync, kNoArgs, kState},
    {"seed_test_meeting", kSync, kNoArgs, kState},
    {"trigger_habit_sweep", kSync, kNoArgs, kState},
    {"get_mission_control_data", kAsync, kNoArgs, kState},
    {"get_current_state", kSync, kNoArgs, kState},
    {"get_self_diagnostics", kSync, kNoArgs, kState},
    {"run_desktop_action", kAsync, kActionArgs, kStateApp},
    {"trigger_goal_execution", kAsync, kGoal, kStateApp},
    {"approve_plan", kAsync, kNoArgs, kStateApp},
    {"show_bubble", kSync, kNoArgs, kWindow},
    {"show_card", kSync, kNoArgs, kWindow},
    {"show_toast_window", kSync, kNoArgs, kWindow},
    {"enable_click_through", kSync, kNoArgs, kWindow},
    {"disable_click_through", kSync, kNoArgs, kWindow},
    {"hide_overlay", kSync, kNoArgs, kWindow},
    {"get_window_label", kSync, kNoArgs, kWindow},
    {"close_window", kSync, kNoArgs, kWindow},
    {"show_command_center", kAsync, kNoArgs, kApp},
}};

}  // namespace

std::span<const CommandEntry> command_table() { return kTable; }

const CommandEntry* find_command(std::string_view name) {
    // No name is shorter or longer than these, so most strangers stop here.
    if (name.size() < kShortestCommandName || name.size() > kLongestCommandName) return nullptr;
    for (const CommandEntry& entry : kTable) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

std::size_t command_index(const CommandEntry& entry) {
    return static_cast<std::size_t>(&entry - kTable.data());
}

std::string_view command_kind_name(CommandKind kind) {
    return kind == CommandKind::Sync ? "sync" : "async";
}

std::string_view arg_type_name(ArgType type) {
    switch (type) {
        case ArgType::String: return "string";
        case ArgType::Boolean: return "boolean";
        case ArgType::Any: return "any";
    }
    return "any";
}

}  // namespace vh::ipc
