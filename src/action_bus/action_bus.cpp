#include "action_bus/action_bus.hpp"

#include <string>
#include <utility>

#include "action_bus/dispatch.hpp"
#include "dev_log.hpp"
#include "diag/diag.hpp"
#include "platform/linux/system_clock.hpp"

namespace vh::action_bus {
namespace {

DispatchState make_state(database::SharedDatabase db, SharedConversation conversation,
                         BusSeams& seams) {
    DispatchState state;
    state.handlers = std::make_shared<SharedGuarded<HandlerTable>>();
    state.db = std::move(db);
    state.conversation = std::move(conversation);
    state.fallback = seams.fallback ? std::move(seams.fallback)
                                    : CategoryFallback(unknown_category_fallback);
    state.clock = seams.clock ? std::move(seams.clock)
                              : std::make_shared<platform::SystemClock>();
    return state;
}

}  // namespace

ActionBus::ActionBus(database::SharedDatabase db, SharedConversation conversation, BusSeams seams)
    : state_(make_state(std::move(db), std::move(conversation), seams)),
      queue_(std::make_unique<ActionQueue>(seams.runtime ? *seams.runtime : rt::runtime(),
                                           state_)) {}

void ActionBus::register_handler(ActionType type, std::shared_ptr<ActionHandler> handler) {
    diag::out("ActionBus: Registering handler for " + std::string(action_type_name(type)));
    auto table = state_.handlers->write();
    if (!table) return;
    (**table)[type] = std::move(handler);
}

std::shared_ptr<ActionHandler> ActionBus::handler_for(ActionType type) const {
    auto table = state_.handlers->read();
    if (!table) return nullptr;
    const auto found = (*table)->find(type);
    return found == (*table)->end() ? nullptr : found->second;
}

ActionResponse ActionBus::dispatch(ActionRequest request, shell::AppHandle app,
                                   std::stop_token stop) {
    return run_dispatch(state_, request, app, std::move(stop));
}

ActionResponse ActionBus::dispatch_internal(const DispatchState& state,
                                            const ActionRequest& request, shell::AppHandle& app,
                                            std::stop_token stop) {
    return run_dispatch(state, request, app, std::move(stop));
}

ActionReceiver ActionBus::queue(ActionRequest request, shell::AppHandle app) {
    dev_log::log_dev_event(app, "Actions", "info",
                           "Queued action request: " + request.category + ":" +
                               request.action_id + ".");
    return queue_->push(std::move(request), std::move(app));
}

void ActionBus::start() { queue_->start(); }

}  // namespace vh::action_bus
