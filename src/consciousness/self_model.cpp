#include "consciousness/self_model.hpp"

#include <algorithm>
#include <utility>

#include "app_state.hpp"
#include "intelligence/health_monitor.hpp"
#include "intelligence/self_diagnostics.hpp"
#include "intelligence/session_manager.hpp"
#include "planner/planner_engine.hpp"
#include "screen_context_engine.hpp"

namespace vh::consciousness {
namespace {

using screen_context_engine::ScreenContext;

Json optional_text(const std::optional<std::string>& text) {
    return text ? Json(*text) : Json(nullptr);
}

std::optional<ScreenContext> current_screen_context(const app_state::AppState& state) {
    if (state.screen_context) return state.screen_context->get_current_context();
    auto cached = screen_context_engine::CONTEXT_CACHE().lock();
    if (!cached) return std::nullopt;
    return **cached;
}

std::optional<planner::Plan> active_plan(const app_state::AppState& state) {
    if (!state.planner) return std::nullopt;
    return state.planner->get_active_plan();
}

// The first entry of a JSON array of texts; none for anything else.
std::optional<std::string> first_open_file(const std::string& open_files) {
    if (open_files.empty()) return std::nullopt;
    const auto files = parse_json(open_files);
    if (!files || !files->is_array() || files->empty()) return std::nullopt;
    for (const Json& file : *files) {
        if (!file.is_string()) return std::nullopt;
    }
    return files->front().get<std::string>();
}

}  // namespace

Json to_json(const SelfState& state) {
    return Json{{"cpu_load", state.cpu_load},
                {"ram_usage_mb", state.ram_usage_mb},
                {"active_goal", state.active_goal},
                {"pending_tasks", state.pending_tasks},
                {"health_score", state.health_score}};
}

Json to_json(const WorldState& state) {
    return Json{{"window_title", state.window_title},
                {"process_name", state.process_name},
                {"browser_url", optional_text(state.browser_url)},
                {"active_file", optional_text(state.active_file)},
                {"active_folder", optional_text(state.active_folder)},
                {"clipboard_text", optional_text(state.clipboard_text)}};
}

Json to_json(const UserState& state) {
    return Json{{"user_name", state.user_name},
                {"focus_state", state.focus_state},
                {"predicted_habit", optional_text(state.predicted_habit)}};
}

Json to_json(const TimelineEntry& entry) {
    return Json{{"timestamp", entry.timestamp},
                {"event_type", entry.event_type},
                {"description", entry.description}};
}

namespace self_state {

SelfState get_self_state(const app_state::AppState& state, const platform::Platform& platform) {
    SelfState self;
    self.cpu_load = 12.4;
    self.ram_usage_mb = intelligence::health_monitor::kFallbackRamMb;
    self.health_score = 98;
    if (state.db) {
        if (auto db = state.db->lock()) {
            const auto report = intelligence::health_monitor::capture_health_metrics(**db, platform);
            self.cpu_load = report.cpu_load;
            self.ram_usage_mb = report.ram_usage_mb;
        }
    }
    const auto plan = active_plan(state);
    self.active_goal = plan ? plan->goal : "Idle";
    if (plan) {
        for (const auto& step : plan->steps) {
            if (step.status == "Pending" || step.status == "Running") {
                self.pending_tasks.push_back(step.name);
            }
        }
    }
    if (state.db) {
        if (auto db = state.db->lock()) {
            self.health_score =
                intelligence::self_diagnostics::run_diagnostics(**db, platform).health_score;
        }
    }
    return self;
}

}  // namespace self_state

namespace world_state {

WorldState get_world_state(const app_state::AppState& state) {
    WorldState world;
    if (state.db) {
        if (auto db = state.db->lock()) {
            auto session = intelligence::session_manager::get_last_session(**db);
            if (session && *session) {
                world.active_folder = (*session)->project_path;
                world.active_file = first_open_file((*session)->open_files);
            }
        }
    }
    const auto context = current_screen_context(state);
    world.window_title = context ? context->window_title : "unknown";
    world.process_name = context ? context->process_name : "unknown.exe";
    if (context) {
        world.browser_url = context->url;
        world.clipboard_text = context->clipboard_text;
    }
    return world;
}

}  // namespace world_state

namespace user_state {

UserState get_user_state(const app_state::AppState& state) {
    UserState user;
    user.user_name = "User";
    if (state.db) {
        if (auto db = state.db->lock()) {
            const auto patterns = (*db)->get_learned_patterns("preferred_app");
            if (patterns && !patterns->empty()) {
                user.predicted_habit = "Launch " + patterns->front().val_name + " (" +
                                       patterns->front().key_name + ")";
            }
            const auto name = (*db)->get_setting("user_first_name");
            if (name && *name) user.user_name = **name;
        }
    }
    const auto context = current_screen_context(state);
    if (!context) {
        user.focus_state = "Idle";
    } else if (context->process_name.find("code") != std::string::npos ||
               context->process_name.find("studio") != std::string::npos) {
        user.focus_state = "Focused Work";
    } else {
        user.focus_state = "Active";
    }
    return user;
}

}  // namespace user_state

namespace timeline {

std::vector<TimelineEntry> get_recent_timeline(const app_state::AppState& state) {
    std::vector<TimelineEntry> entries;
    if (!state.db) return entries;
    auto db = state.db->lock();
    if (!db) return entries;
    if (const auto executions = (*db)->get_recent_task_executions(5)) {
        for (const auto& execution : *executions) {
            entries.push_back({execution.timestamp, "Command",
                               "Executed '" + execution.task_name +
                                   "' - success: " + (execution.success ? "true" : "false")});
        }
    }
    if (const auto corrections = (*db)->get_recent_corrections(3)) {
        for (const auto& correction : *corrections) {
            entries.push_back({correction.timestamp, "Correction",
                               "Correction: '" + correction.incorrect_input + "' -> '" +
                                   correction.corrected_input + "'"});
        }
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TimelineEntry& a, const TimelineEntry& b) {
                         return a.timestamp > b.timestamp;
                     });
    return entries;
}

}  // namespace timeline

Json get_current_state(const app_state::AppState& state, const platform::Platform& platform) {
    const SelfState self = self_state::get_self_state(state, platform);
    const WorldState world = world_state::get_world_state(state);
    const UserState user = user_state::get_user_state(state);
    Json entries = Json::array();
    for (const auto& entry : timeline::get_recent_timeline(state)) entries.push_back(to_json(entry));
    return Json{{"self_state", to_json(self)},
                {"world_state", to_json(world)},
                {"user_state", to_json(user)},
                {"timeline", std::move(entries)}};
}

}  // namespace vh::consciousness
