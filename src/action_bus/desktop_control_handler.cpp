#include "action_bus/desktop_control_handler.hpp"

#include <string>
#include <utility>

#include "action_bus/handler_text.hpp"

namespace vh::action_bus {
namespace {

constexpr const char* kPersonalityKey = "voice_personality";
constexpr const char* kDefaultPersonality = "assistant";
constexpr const char* kPersonalityFailed = "Failed to update personality in settings database.";

}  // namespace

DesktopControlHandler::DesktopControlHandler(database::SharedDatabase db,
                                             CategoryServices executors,
                                             AutonomyServices autonomy)
    : db_(std::move(db)), executors_(std::move(executors)), autonomy_(std::move(autonomy)) {}

HandlerResult DesktopControlHandler::execute(const ActionRequest& request,
                                             shell::AppHandle& /*app*/) {
    return HandlerResult::ready(run(request));
}

ActionResponse DesktopControlHandler::run(const ActionRequest& request) const {
    const std::string& verb = request.action_id;
    if (verb == "continue_work") {
        auto restored = autonomy_.continue_work(db_);
        return restored ? ActionResponse::succeeded(std::move(*restored))
                        : ActionResponse::failed(restored.error());
    }
    if (verb == "system_health") return system_health();
    if (verb == "switch_personality") return switch_personality(request);
    return ActionBus::execute_legacy_fallback_static(request, executors_);
}

ActionResponse DesktopControlHandler::system_health() const {
    auto db = db_->lock();
    if (!db) return ActionResponse::failed("Failed to lock database");
    return ActionResponse::succeeded(format_health_report(autonomy_.capture_health_metrics(**db)));
}

ActionResponse DesktopControlHandler::switch_personality(const ActionRequest& request) const {
    const auto given = request.args.find("personality");
    const std::string value = given == request.args.end() ? kDefaultPersonality : given->second;
    auto db = db_->lock();
    if (!db || !(*db)->set_setting(kPersonalityKey, value)) {
        return ActionResponse::failed(kPersonalityFailed);
    }
    return ActionResponse::succeeded(personality_reply(value));
}

}  // namespace vh::action_bus
