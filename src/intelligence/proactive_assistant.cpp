#include "intelligence/proactive_assistant.hpp"

#include <memory>
#include <utility>

#include "app_state.hpp"
#include "database/behavior_records.hpp"
#include "environment_awareness/environment_context.hpp"
#include "intelligence/behavior_model.hpp"
#include "intelligence/proactive_probes.hpp"
#include "ipc/events.hpp"
#include "pipeline/command_services.hpp"
#include "planner/planner_engine.hpp"
#include "platform/system.hpp"
#include "text/numbers.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"
#include "voice/tts.hpp"

namespace vh::intelligence::proactive_assistant {
namespace {

namespace fs = std::filesystem;
using environment_awareness::EnvironmentContext;

constexpr double kHabitConfidence = 0.4;

struct Suggestion {
    const char* type;
    const char* title;
    std::string message;
    const char* action = "none";
    std::string target = {};
};

// Speaks the message and sends the suggestion; failures of either are ignored.
void announce(const shell::AppHandle& app, const Suggestion& suggestion) {
    (void)voice::tts::speak(suggestion.message);
    const Json payload{{"type", suggestion.type},
                       {"title", suggestion.title},
                       {"message", suggestion.message},
                       {"action", suggestion.action},
                       {"target", suggestion.target}};
    app.emit(ipc::events::kProactiveSuggestion, OrderedJson(payload));
}

EnvironmentContext snapshot_of(const app_state::AppState& state) {
    if (!state.services || !state.services->snapshots) {
        return environment_awareness::no_foreground_window_snapshot();
    }
    return state.services->snapshots->capture();
}

// The folder's last component when it is valid text, else "active project".
std::string project_name(const std::string& folder) {
    const std::string name = fs::path(folder).filename().string();
    if (name.empty() || !text::is_valid_utf8(name)) return "active project";
    return name;
}

// A flag that is set when its condition is announced and cleared when the reading is good.
void flag_check(const shell::AppHandle& app, bool& flag, bool bad, const Suggestion& suggestion) {
    if (!bad) {
        flag = false;
        return;
    }
    if (flag) return;
    announce(app, suggestion);
    flag = true;
}

class Pass {
public:
    Pass(const shell::AppHandle& app, const app_state::AppState& app_state, MonitorState& state,
         const std::optional<fs::path>& home_fallback)
        : app_(app), app_state_(app_state), state_(state), home_fallback_(home_fallback),
          platform_(app.platform()) {}

    void battery() {
        const auto reading = check_battery(platform_);
        if (!reading) return;
        const auto [percent, on_mains] = *reading;
        if (on_mains || percent > 20) {
            state_.low_battery = false;
            return;
        }
        if (percent > 15 || state_.low_battery) return;
        announce(app_, {"warning", "Low Battery Alert",
                        "Your battery is low at " + std::to_string(percent) +
                            " percent. Please plug in your charger."});
        state_.low_battery = true;
    }

    void meetings() {
        if (!app_state_.db) return;
        auto db = app_state_.db->lock();
        if (!db) return;
        const auto upcoming = (*db)->get_upcoming_meetings(15);
        if (!upcoming) return;
        for (const auto& meeting : *upcoming) {
            if (state_.announced_meetings.contains(meeting.id)) continue;
            announce(app_, {"meeting", "Upcoming Meeting",
                            "You have a meeting starting in 15 minutes: '" + meeting.title + "'",
                            "none", meeting.start_time});
            state_.announced_meetings.insert(meeting.id);
        }
    }

    void habit() {
        if (!app_state_.db) return;
        std::int32_t hour = 0;
        {
            auto db = app_state_.db->lock();
            if (!db) return;
            const auto local = database::get_current_local_hour(**db);
            if (!local) return;
            hour = *local;
        }
        std::optional<database::UserHabit> first;
        {
            auto db = app_state_.db->lock();
            if (!db) return;
            auto habits = behavior_model::predict_next_action(**db, hour);
            if (habits && !habits->empty()) first = habits->front();
        }
        if (!first || first->confidence < kHabitConfidence) return;
        const auto announced = state_.announced_habits.find(first->target);
        if (announced != state_.announced_habits.end() && announced->second == first->hour) return;

        const EnvironmentContext snapshot = snapshot_of(app_state_);
        const std::string target = text::to_lower(first->target);
        const bool is_app = first->habit_type == "app_launch";
        if (is_app) {
            if (text::to_lower(snapshot.active_window.process_name).find(target) != std::string::npos) {
                return;
            }
        } else if (snapshot.browser.url &&
                   text::to_lower(*snapshot.browser.url).find(target) != std::string::npos) {
            return;
        }
        const std::string shown = first->target.starts_with("search:")
                                      ? "search for '" + first->target.substr(7) + "'"
                                      : first->target;
        announce(app_, {"habit", "Daily Routine Suggestion",
                        "I notice you usually open " + shown +
                            " at this time. Should I do that for you?",
                        is_app ? "launch_app" : "browser_visit", first->target});
        state_.announced_habits[first->target] = first->hour;
    }

    void slow_checks() {
        const EnvironmentContext snapshot = snapshot_of(app_state_);
        const std::optional<std::string>& folder = snapshot.file.active_folder;
        commit_age(folder);
        downloads();
        battery_wear();
        disk();
        memory();
        uncommitted(folder);
        failed_step();
    }

private:
    void commit_age(const std::optional<std::string>& folder) {
        if (!folder || *folder == state_.last_commit_folder) return;
        const auto days = check_git_commits(platform_, *folder);
        if (!days || *days <= 2) return;
        announce(app_, {"warning", "Git Commit Warning",
                        "You have not committed code in the '" + project_name(*folder) +
                            "' project for " + std::to_string(*days) +
                            " days. Consider committing your changes."});
        state_.last_commit_folder = *folder;
    }

    void downloads() {
        const auto count = check_downloads_count(platform_, home_fallback_);
        if (!count) return;
        flag_check(app_, state_.downloads_crowded, *count >= 500,
                   {"suggestion", "Downloads Folder Overcrowded",
                    "Your Downloads folder has " + std::to_string(*count) +
                        " files. Consider running folder organization to clean it up.",
                    "run_intent", "organize downloads folder"});
    }

    void battery_wear() {
        const auto capacity = check_battery_health(platform_);
        if (!capacity || capacity->first <= 0.0) return;
        const double health = capacity->second / capacity->first * 100.0;
        flag_check(app_, state_.battery_worn, health <= 85.0,
                   {"warning", "Battery Health Degradation",
                    "Your battery health is decreasing (currently at " +
                        text::format_fixed(health, 1) +
                        "% of design capacity). Consider checking system diagnostics."});
    }

    void disk() {
        const auto gigabytes = check_disk_space(platform_);
        if (!gigabytes) return;
        flag_check(app_, state_.low_disk, *gigabytes <= 15.0,
                   {"warning", "Low Disk Space",
                    "Your C: drive has only " + text::format_fixed(*gigabytes, 1) +
                        " GB of free space left. Consider freeing up some disk space."});
    }

    void memory() {
        const auto load = check_system_memory(platform_);
        if (!load) return;
        flag_check(app_, state_.high_memory, *load >= 90.0,
                   {"warning", "High Memory Usage",
                    "System memory usage is very high at " + text::format_fixed(*load, 1) +
                        "%. Consider closing inactive applications."});
    }

    void uncommitted(const std::optional<std::string>& folder) {
        if (!folder || *folder == state_.last_uncommitted_folder) return;
        const auto count = check_git_uncommitted(platform_, *folder);
        if (!count || *count <= 9) return;
        announce(app_, {"suggestion", "Uncommitted Git Changes",
                        "You have " + std::to_string(*count) + " uncommitted files in the '" +
                            project_name(*folder) + "' project. Consider committing your changes."});
        state_.last_uncommitted_folder = *folder;
    }

    void failed_step() {
        if (!app_state_.planner) return;
        const auto plan = app_state_.planner->get_active_plan();
        if (!plan) return;
        for (const auto& step : plan->steps) {
            if (step.status != "Failed") continue;
            const std::string key = plan->goal + ":" + step.name;
            if (key == state_.last_failed_step) return;
            announce(app_, {"warning", "Goal Execution Failed",
                            "Step '" + step.name + "' of your goal '" + plan->goal +
                                "' has failed. Let me know if you would like me to help "
                                "resolve this."});
            state_.last_failed_step = key;
            return;
        }
    }

    const shell::AppHandle& app_;
    const app_state::AppState& app_state_;
    MonitorState& state_;
    const std::optional<fs::path>& home_fallback_;
    const platform::Platform& platform_;
};

}  // namespace

ProactiveMonitor::ProactiveMonitor(shell::AppHandle app, std::optional<fs::path> home_fallback)
    : app_(std::move(app)), home_fallback_(std::move(home_fallback)) {
    if (!home_fallback_ && app_.platform().env) {
        home_fallback_ = platform::absolute_dir_variable(*app_.platform().env, "VH_HOME_FALLBACK");
    }
}

void ProactiveMonitor::pass() {
    state_.pass_count = static_cast<std::int32_t>(static_cast<std::uint32_t>(state_.pass_count) + 1U);
    const auto app_state = app_.state<app_state::AppState>();
    if (!app_state) return;
    Pass pass(app_, *app_state, state_, home_fallback_);
    pass.battery();
    pass.meetings();
    pass.habit();
    if (state_.pass_count % 30 == 1) pass.slow_checks();
}

rt::PeriodicTask start_proactive_loop(const shell::AppHandle& app) {
    auto monitor = std::make_shared<ProactiveMonitor>(app);
    return rt::spawn_periodic(*app.platform().clock, kMonitorPeriod,
                              [monitor] { monitor->pass(); });
}

}  // namespace vh::intelligence::proactive_assistant
