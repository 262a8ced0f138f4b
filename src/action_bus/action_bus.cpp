#include "action_bus/action_bus.hpp"

#include <string>
#include <utility>

#include "action_bus/dispatch.hpp"
#include "dev_log.hpp"
#include "diag/diag.hpp"

namespace vh::action_bus {
namespace {

using FallbackCell = std::shared_ptr<SharedGuarded<CategoryFallback>>;

FallbackCell make_fallback_cell(BusSeams& seams) {
    return std::make_shared<SharedGuarded<CategoryFallback>>(
        seams.fallback ? std::move(seams.fallback) : CategoryFallback(unknown_category_fallback));
}

// The state's fallback reads the cell at each call and runs a copy, so no lock is held while
// an executor runs.
CategoryFallback read_through(FallbackCell cell) {
    return [cell = std::move(cell)](const ActionRequest& request) {
        CategoryFallback current;
        if (auto fallback = cell->read()) current = **fallback;
        return current ? current(request) : unknown_category_fallback(request);
    };
}

DispatchState make_state(database::SharedDatabase db, SharedConversation conversation,
                         std::shared_ptr<platform::Clock> clock, const FallbackCell& fallback) {
    DispatchState state;
    state.handlers = std::make_shared<SharedGuarded<HandlerTable>>();
    state.db = std::move(db);
    state.conversation = std::move(conversation);
    state.fallback = read_through(fallback);
    state.clock = std::move(clock);
    return state;
}

}  // namespace

ActionBus::ActionBus(database::SharedDatabase db, SharedConversation conversation,
                     std::shared_ptr<platform::Clock> clock, BusSeams seams)
    : fallback_(make_fallback_cell(seams)),
      state_(make_state(std::move(db), std::move(conversation), std::move(clock), fallback_)),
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

void ActionBus::set_category_fallback(CategoryFallback fallback) {
    if (!fallback) fallback = unknown_category_fallback;
    if (auto cell = fallback_->write()) **cell = std::move(fallback);
}

}  // namespace vh::action_bus
