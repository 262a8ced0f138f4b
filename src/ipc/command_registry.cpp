#include "ipc/command_registry.hpp"

#include <string>
#include <utility>

#include "consciousness/self_model.hpp"
#include "dependencies/dependency_commands.hpp"
#include "diag/diag.hpp"
#include "intelligence/habit_commands.hpp"
#include "intelligence/memory_commands.hpp"
#include "ipc/console_commands.hpp"
#include "ipc/dashboard_commands.hpp"
#include "ipc/desktop_commands.hpp"
#include "ipc/screen_commands.hpp"
#include "ipc/settings_commands.hpp"
#include "ipc/speech_commands.hpp"
#include "overlay_manager.hpp"
#include "pipeline/task_control.hpp"
#include "planner/goal_command.hpp"
#include "planner/plan_approval_command.hpp"
#include "pipeline/typed_entry.hpp"

namespace vh::ipc {

Result<void> CommandRegistry::bind(std::string_view name, CommandKind kind, CommandBody body,
                                   UrgentTest urgent) {
    const CommandEntry* entry = find_command(name);
    if (entry == nullptr) return err("\"" + std::string(name) + "\" is not an IPC command");
    if (entry->kind != kind) {
        return err("command \"" + std::string(name) + "\" is " +
                   std::string(command_kind_name(entry->kind)) + ", not " +
                   std::string(command_kind_name(kind)));
    }
    if (!body) return err("command \"" + std::string(name) + "\" needs a body");
    if (urgent && kind == CommandKind::Sync) {
        return err("command \"" + std::string(name) + "\" is sync and cannot be urgent");
    }
    const std::size_t index = command_index(*entry);
    CommandBody& slot = bodies_[index];
    if (slot) return err("command \"" + std::string(name) + "\" is already bound");
    slot = std::move(body);
    urgent_[index] = std::move(urgent);
    return ok();
}

std::optional<BoundCommand> CommandRegistry::find(std::string_view name) const {
    const CommandEntry* entry = find_command(name);
    if (entry == nullptr) return std::nullopt;
    const std::size_t index = command_index(*entry);
    const CommandBody& body = bodies_[index];
    if (!body) return std::nullopt;
    return BoundCommand{entry, &body, &urgent_[index]};
}

namespace {

// A typed emergency stop or task-control phrase is acted on at once, never behind other
// commands.
bool typed_command_is_urgent(const Json& args) {
    if (!args.is_object()) return false;
    const auto text = args.find("text");
    return text != args.end() && text->is_string() &&
           pipeline::is_urgent_command(text->get_ref<const std::string&>());
}

}  // namespace

CommandRegistry make_command_registry() {
    struct Binding {
        std::string_view name;
        CommandKind kind;
        CommandBody body;
        UrgentTest urgent = {};
    };
    const Binding bindings[] = {
        {"check_dependencies", CommandKind::Sync, dependencies::check_dependencies_command},
        {"download_dependencies", CommandKind::Async,
         dependencies::download_dependencies_command},
        {"js_console_log", CommandKind::Sync, js_console_log},
        {"load_settings", CommandKind::Sync, load_settings},
        {"save_settings", CommandKind::Sync, save_settings},
        {"toggle_startup", CommandKind::Sync, toggle_startup},
        {"toggle_ocr", CommandKind::Sync, toggle_ocr},
        {"stop_speech", CommandKind::Sync, stop_speech},
        {"capture_environment_context", CommandKind::Sync, capture_environment_context},
        {"run_desktop_action", CommandKind::Async, run_desktop_action_command},
        {"show_bubble", CommandKind::Sync, overlay::show_bubble_command},
        {"show_card", CommandKind::Sync, overlay::show_card_command},
        {"show_toast_window", CommandKind::Sync, overlay::show_toast_window_command},
        {"enable_click_through", CommandKind::Sync, overlay::enable_click_through_command},
        {"disable_click_through", CommandKind::Sync, overlay::disable_click_through_command},
        {"hide_overlay", CommandKind::Sync, overlay::hide_overlay_command},
        {"close_window", CommandKind::Sync, overlay::close_window_command},
        {"get_window_label", CommandKind::Sync, overlay::get_window_label_command},
        {"show_command_center", CommandKind::Async, overlay::show_command_center_command},
        {"toggle_developer_console", CommandKind::Async,
         overlay::toggle_developer_console_command},
        {"get_memory_graph", CommandKind::Sync, intelligence::memory_engine::get_memory_graph},
        {"get_ranked_memories", CommandKind::Async,
         intelligence::memory_engine::get_ranked_memories},
        {"run_memory_forgetting", CommandKind::Sync,
         intelligence::memory_engine::run_memory_forgetting},
        {"capture_memory_summary", CommandKind::Async,
         intelligence::memory_engine::capture_memory_summary},
        {"consolidate_all_memories", CommandKind::Async,
         intelligence::memory_engine::consolidate_all_memories},
        {"process_intent", CommandKind::Async, pipeline::process_intent_command,
         typed_command_is_urgent},
        {"trigger_goal_execution", CommandKind::Async, planner::trigger_goal_execution_command},
        {"approve_plan", CommandKind::Async, planner::approve_plan_command},
        {"get_system_stats", CommandKind::Sync, get_system_stats},
        {"get_self_diagnostics", CommandKind::Sync, get_self_diagnostics},
        {"get_mission_control_data", CommandKind::Async, get_mission_control_data},
        {"seed_test_meeting", CommandKind::Sync, seed_test_meeting},
        {"get_learned_habits", CommandKind::Sync, intelligence::get_learned_habits},
        {"trigger_habit_sweep", CommandKind::Sync, intelligence::trigger_habit_sweep},
        {"get_habit_predictions", CommandKind::Sync, intelligence::get_habit_predictions},
        {"get_current_state", CommandKind::Sync,
         [](const CommandCall& call) -> Result<OrderedJson> {
             return OrderedJson(
                 consciousness::get_current_state(call.state(), call.app().platform()));
         }},
    };
    CommandRegistry registry;
    for (const Binding& binding : bindings) {
        // The list above is fixed, so a refusal is a fault of this file; it is reported and
        // the command stays unbound rather than stopping the start-up.
        auto bound = registry.bind(binding.name, binding.kind, binding.body, binding.urgent);
        if (!bound) diag::err("IPC: " + bound.error());
    }
    return registry;
}

}  // namespace vh::ipc
