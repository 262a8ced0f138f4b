#include "action_bus/category_executors.hpp"

#include <stop_token>
#include <thread>

#include "action_bus/action_bus.hpp"
#include "action_bus/action_handler.hpp"
#include "action_bus/dispatch.hpp"
#include "desktop/control.hpp"
#include "desktop/power.hpp"
#include "diag/diag.hpp"
#include "intelligence/recovery_engine.hpp"
#include "text/unicode.hpp"
#include "voice/tts.hpp"

namespace vh::action_bus {
namespace {

namespace control = desktop::control;

// A missing argument counts as the empty text.
std::string arg(const ActionRequest& request, const std::string& key) {
    const auto found = request.args.find(key);
    return found == request.args.end() ? std::string() : found->second;
}

bool stop_requested() { return current_stop_token().stop_requested(); }

ActionResponse cancelled() { return ActionResponse::failed(kCancelledText); }

// Success with the text, or failure with the error's text behind the prefix.
ActionResponse reply(const Result<void>& result, std::string success,
                     const std::string& failure_prefix = {}) {
    if (!result) return ActionResponse::failed(failure_prefix + result.error());
    return ActionResponse::succeeded(std::move(success));
}

ActionResponse unsupported(std::string_view kind, const ActionRequest& request) {
    return ActionResponse::failed("Unsupported " + std::string(kind) + " action: " +
                                  request.action_id);
}

// A pause that the dispatch's stop cuts short; false when it was stopped.
bool pause(const CategoryServices& services, std::chrono::milliseconds length) {
    if (services.platform.clock) {
        return services.platform.clock->pause_unless_stopped(length, current_stop_token());
    }
    std::this_thread::sleep_for(length);
    return !stop_requested();
}

// Only a name that is a browser's own name is a browser: "brave new world" is not Brave.
bool is_browser_name(std::string_view name) {
    return intelligence::recovery_engine::browser_image(name).has_value();
}

ActionResponse launch_failed(const std::string& name) {
    return ActionResponse::failed("Failed to launch " + name + " after " +
                                  std::to_string(kLaunchAttempts) +
                                  " attempts and recovery checks.");
}

// After the attempts: a browser gets one recovery and one more check.
ActionResponse recover_browser(const std::string& name, const CategoryServices& services) {
    diag::out("ActionBus launch_app: Launch persistently failed. Triggering recovery engine for '" +
              name + "'...");
    const Result<std::string> recovered =
        services.recovery ? services.recovery->recover_browser_hang(name)
                          : Result<std::string>(err("browser recovery is not available"));
    if (!recovered) {
        diag::out("ActionBus launch_app: Recovery failed: " + recovered.error());
        return launch_failed(name);
    }
    if (stop_requested() || !pause(services, kRecoverySettle)) return cancelled();
    if (control::is_process_running(services.platform, name)) {
        return ActionResponse::succeeded("Launched via recovery: " + *recovered);
    }
    return launch_failed(name);
}

// An address, a path or a web page of the table is opened once, and the opener's answer is the
// check.
ActionResponse open_once(const std::string& name, const CategoryServices& services) {
    if (stop_requested()) return cancelled();
    const auto opened = control::launch_app(services.platform, name);
    if (!opened) return ActionResponse::failed("Failed to launch " + name + ": " + opened.error());
    return ActionResponse::succeeded("Successfully launched " + name);
}

// Starts the program up to four times, each time only because the previous start did not
// live: a second after each start, the started process itself is checked. A name that means no
// program fails at once.
ActionResponse launch_with_verification(const std::string& name,
                                        const CategoryServices& services) {
    if (name.empty()) return ActionResponse::failed("Missing app_name argument");
    if (control::launch_row(name).via != control::LaunchVia::Start) {
        return open_once(name, services);
    }
    if (!control::launch_resolves(services.platform, name)) return launch_failed(name);
    const ActionResponse launched = ActionResponse::succeeded("Successfully launched " + name);
    for (int attempt = 1; attempt <= kLaunchAttempts; ++attempt) {
        if (attempt > 1) {
            diag::out("ActionBus launch_app: Verification failed. Retrying launch of '" + name +
                      "' (attempt " + std::to_string(attempt) + "/" +
                      std::to_string(kLaunchAttempts) + ")");
        }
        if (stop_requested()) return cancelled();
        const auto started = control::launch_app(services.platform, name);
        if (started && started->pid) {
            // A stop during the settle pause ends the launch: no check, no further start.
            if (stop_requested() || !pause(services, kLaunchSettle)) return cancelled();
            if (control::check_launched(services.platform, *started->pid)) return launched;
        }
        if (stop_requested() || !pause(services, kRetryStep * attempt)) return cancelled();
    }
    if (is_browser_name(name)) return recover_browser(name, services);
    return launch_failed(name);
}

// The three window verbs pass the name on as it is, empty included.
template <class Operation>
ActionResponse window_verb(Operation operation, const std::string& success_verb,
                           const std::string& name, const CategoryServices& services) {
    if (stop_requested()) return cancelled();
    return reply(operation(services.platform, name), success_verb + " " + name);
}

ActionResponse send_volume_key(const CategoryServices& services,
                               Result<void> (platform::VolumeKeys::*key)(),
                               std::string success) {
    constexpr const char* kPrefix = "Failed to send volume key: ";
    if (!services.platform.volume) {
        return ActionResponse::failed(std::string(kPrefix) + "volume keys are not available");
    }
    if (stop_requested()) return cancelled();
    return reply((*services.platform.volume.*key)(), std::move(success), kPrefix);
}

}  // namespace

// ------------------------------------------------------------------------- services

Result<std::string> EngineBrowserRecovery::recover_browser_hang(std::string_view browser_name) {
    return intelligence::recovery_engine::RecoveryEngine::recover_browser_hang(platform_,
                                                                               browser_name);
}

Result<void> TtsSpeechControl::resume() { return voice::tts::resume(); }

CategoryServices make_category_services(platform::Platform platform) {
    CategoryServices services;
    services.recovery = std::make_shared<EngineBrowserRecovery>(platform);
    services.speech = std::make_shared<TtsSpeechControl>();
    services.platform = std::move(platform);
    return services;
}

CategoryFallback make_legacy_fallback(CategoryServices services) {
    return [services = std::move(services)](const ActionRequest& request) {
        return ActionBus::execute_legacy_fallback_static(request, services);
    };
}

// ------------------------------------------------------------------------ executors

ActionResponse ActionBus::execute_legacy_fallback_static(const ActionRequest& request,
                                                         const CategoryServices& services) {
    const std::string& category = request.category;
    if (category == "app") return execute_app_action_static(request, services);
    if (category == "file") return execute_file_action_static(request, services);
    if (category == "device") return execute_device_action_static(request, services);
    if (category == "system") return execute_system_action_static(request, services);
    if (category == "browser") return execute_browser_action_static(request, services);
    return ActionResponse::failed("Unknown action category: " + category);
}

ActionResponse ActionBus::execute_app_action_static(const ActionRequest& request,
                                                    const CategoryServices& services) {
    const std::string& id = request.action_id;
    const std::string name = arg(request, "app_name");
    if (id == "launch_app") return launch_with_verification(name, services);
    if (id == "close_app") {
        if (name.empty()) return ActionResponse::failed("Missing app_name to close");
        if (stop_requested()) return cancelled();
        return reply(control::close_app(services.platform, name), "Closed " + name,
                     "Failed to close " + name + ": ");
    }
    if (id == "focus_app") return window_verb(control::focus_app, "Focused", name, services);
    if (id == "maximize_app") {
        return window_verb(control::maximize_app, "Maximized", name, services);
    }
    if (id == "minimize_app") {
        return window_verb(control::minimize_app, "Minimized", name, services);
    }
    return unsupported("app", request);
}

ActionResponse ActionBus::execute_file_action_static(const ActionRequest& request,
                                                     const CategoryServices& services) {
    if (request.action_id == "search_file") {
        return ActionResponse::succeeded(
            control::search_file(services.platform, arg(request, "filename")));
    }
    return unsupported("file", request);
}

ActionResponse ActionBus::execute_device_action_static(const ActionRequest& request,
                                                       const CategoryServices& services) {
    const std::string& id = request.action_id;
    if (id == "volume_up") {
        return send_volume_key(services, &platform::VolumeKeys::up, "Volume increased");
    }
    if (id == "volume_down") {
        return send_volume_key(services, &platform::VolumeKeys::down, "Volume decreased");
    }
    if (id == "mute_volume") {
        return send_volume_key(services, &platform::VolumeKeys::mute, "Volume muted/unmuted");
    }
    return unsupported("device", request);
}

ActionResponse ActionBus::execute_system_action_static(const ActionRequest& request,
                                                       const CategoryServices& services) {
    const std::string& id = request.action_id;
    if (id == "sleep_system") {
        if (stop_requested()) return cancelled();
        return reply(desktop::power::suspend_system(services.platform), "System sent to sleep",
                     "Failed to suspend system: ");
    }
    if (id == "lock_system") {
        if (stop_requested()) return cancelled();
        return reply(desktop::power::lock_workstation(services.platform),
                     "Workstation locked successfully", "Failed to lock workstation: ");
    }
    if (id == "resume_speech") {
        if (stop_requested()) return cancelled();
        const Result<void> resumed = services.speech
                                         ? services.speech->resume()
                                         : Result<void>(err("speech output is not available"));
        return reply(resumed, "", "Failed to resume speech: ");
    }
    return unsupported("system", request);
}

ActionResponse ActionBus::execute_browser_action_static(const ActionRequest& request,
                                                        const CategoryServices& services) {
    if (request.action_id == "open_website") {
        const std::string url = arg(request, "url");
        if (url.empty()) return ActionResponse::failed("Missing url argument");
        if (stop_requested()) return cancelled();
        return reply(control::open_website(services.platform, url),
                     "Opened browser tab to " + url, "Failed to open website: ");
    }
    return unsupported("browser", request);
}

// The member twins only forward.

ActionResponse ActionBus::execute_app_action(const ActionRequest& request,
                                             const CategoryServices& services) const {
    return execute_app_action_static(request, services);
}

ActionResponse ActionBus::execute_file_action(const ActionRequest& request,
                                              const CategoryServices& services) const {
    return execute_file_action_static(request, services);
}

ActionResponse ActionBus::execute_device_action(const ActionRequest& request,
                                                const CategoryServices& services) const {
    return execute_device_action_static(request, services);
}

ActionResponse ActionBus::execute_system_action(const ActionRequest& request,
                                                const CategoryServices& services) const {
    return execute_system_action_static(request, services);
}

ActionResponse ActionBus::execute_browser_action(const ActionRequest& request,
                                                 const CategoryServices& services) const {
    return execute_browser_action_static(request, services);
}

}  // namespace vh::action_bus
