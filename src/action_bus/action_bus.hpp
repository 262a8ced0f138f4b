#pragma once
// The action bus: the one door through which every decided action is carried out. It keeps one
// handler per ActionType, runs each request through the dispatch procedure (dispatch.hpp) and
// offers a queued entry to the same procedure (action_queue.hpp).

#include <memory>
#include <stop_token>

#include "action_bus/action_handler.hpp"
#include "action_bus/action_queue.hpp"
#include "action_bus/action_types.hpp"
#include "action_bus/dispatch_state.hpp"
#include "database/db.hpp"
#include "platform/clock.hpp"
#include "rt/runtime.hpp"
#include "shell/app_handle.hpp"

namespace vh::action_bus {

struct CategoryServices;  // category_executors.hpp

// What the bus uses besides the shared state and the clock. Null or empty members take the
// defaults: the "Unknown action category" answer and the process-wide run time.
struct BusSeams {
    CategoryFallback fallback;
    rt::Runtime* runtime = nullptr;
};

class ActionBus {
public:
    // An empty handler table and a queue that holds its items until start(). Prints nothing.
    // `clock` is the platform's (it stamps history turns and times waits and retries); a bus
    // that dispatches needs one.
    ActionBus(database::SharedDatabase db, SharedConversation conversation,
              std::shared_ptr<platform::Clock> clock, BusSeams seams = {});

    // Prints "ActionBus: Registering handler for <Type>" and puts the handler in the table,
    // replacing an earlier one of that type. A poisoned table drops it without a word.
    void register_handler(ActionType type, std::shared_ptr<ActionHandler> handler);

    // The handler of that type; null when there is none or the table is poisoned.
    std::shared_ptr<ActionHandler> handler_for(ActionType type) const;

    // Runs the request through the dispatch procedure on the calling thread, waits included,
    // and yields the final response; never fails. A stop request ends it at its current wait
    // with "Action cancelled".
    ActionResponse dispatch(ActionRequest request, shell::AppHandle app, std::stop_token stop = {});

    // The dispatch procedure over the shared state bundle, for callers that hold no bus.
    static ActionResponse dispatch_internal(const DispatchState& state,
                                            const ActionRequest& request, shell::AppHandle& app,
                                            std::stop_token stop = {});

    // Writes the "Queued action request: <category>:<action id>." entry and queues the request;
    // never waits.
    ActionReceiver queue(ActionRequest request, shell::AppHandle app);

    // Lets queued requests run; called once by the set-up hook. A second call does nothing.
    void start();

    // Replaces the category fallback for every later dispatch, direct or queued; start-up
    // gives the category executors here.
    void set_category_fallback(CategoryFallback fallback);

    // The category executors (category_executors.hpp): the fallback picks one of the five by
    // the request's category; each runs synchronously on the calling thread and needs no bus.
    static ActionResponse execute_legacy_fallback_static(const ActionRequest& request,
                                                         const CategoryServices& services);
    static ActionResponse execute_app_action_static(const ActionRequest& request,
                                                    const CategoryServices& services);
    static ActionResponse execute_file_action_static(const ActionRequest& request,
                                                     const CategoryServices& services);
    static ActionResponse execute_device_action_static(const ActionRequest& request,
                                                       const CategoryServices& services);
    static ActionResponse execute_system_action_static(const ActionRequest& request,
                                                       const CategoryServices& services);
    static ActionResponse execute_browser_action_static(const ActionRequest& request,
                                                        const CategoryServices& services);

    // The same five as members; each only calls its static twin.
    ActionResponse execute_app_action(const ActionRequest& request,
                                      const CategoryServices& services) const;
    ActionResponse execute_file_action(const ActionRequest& request,
                                       const CategoryServices& services) const;
    ActionResponse execute_device_action(const ActionRequest& request,
                                         const CategoryServices& services) const;
    ActionResponse execute_system_action(const ActionRequest& request,
                                         const CategoryServices& services) const;
    ActionResponse execute_browser_action(const ActionRequest& request,
                                          const CategoryServices& services) const;

    const database::SharedDatabase& db() const noexcept { return state_.db; }
    const SharedConversation& conversation() const noexcept { return state_.conversation; }
    const DispatchState& state() const noexcept { return state_; }

    // Lets tests drive the poisoned-table path.
    void poison_handlers_for_test() { state_.handlers->poison_for_test(); }

private:
    // Shared with every copy of the dispatch state, so a replaced fallback reaches the queue.
    std::shared_ptr<SharedGuarded<CategoryFallback>> fallback_;
    DispatchState state_;
    std::unique_ptr<ActionQueue> queue_;
};

}  // namespace vh::action_bus
