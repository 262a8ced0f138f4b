#pragma once
// Runs the BrowserControl actions: "search_web", "open_website", "summarize_page",
// "yesterday_article", "close_duplicate_tabs" and "search_youtube" (verbs compared exactly).
// Every other verb goes unchanged to the category executors. Pages and searches open through
// desktop control on the executors' platform; history, tabs and summaries come from the browser
// context engine.
//
// Always ready: each verb runs to its end on the calling thread. Each checks
// current_stop_token() right before its one side effect (opening, the tab cleaner, the
// summary's fetch) and answers "Action cancelled" when a stop was requested. A poisoned
// conversation reads as an empty one; the handler writes nothing and prints nothing of its own.

#include <memory>
#include <string_view>

#include "action_bus/action_bus.hpp"
#include "action_bus/action_handler.hpp"
#include "action_bus/category_executors.hpp"
#include "database/db.hpp"
#include "environment_awareness/browser_context_engine.hpp"

namespace vh::action_bus {

// What "search_youtube" searches for when the request names no query.
inline constexpr std::string_view kExampleVideoQuery = "coding tutorials";

class BrowserControlHandler final : public ActionHandler {
public:
    using Engine = environment_awareness::browser_context_engine::BrowserContextEngine;

    // The engine must not be null; the store and the conversation may be (no key, no context).
    BrowserControlHandler(database::SharedDatabase db, SharedConversation conversation,
                          std::shared_ptr<const Engine> engine, CategoryServices executors);

    HandlerResult execute(const ActionRequest& request, shell::AppHandle& app) override;

    const database::SharedDatabase& db() const noexcept { return db_; }
    const SharedConversation& conversation() const noexcept { return conversation_; }
    const std::shared_ptr<const Engine>& engine() const noexcept { return engine_; }

private:
    ActionResponse run(const ActionRequest& request) const;
    ActionResponse search_web(const ActionRequest& request) const;
    ActionResponse open_website(const ActionRequest& request) const;
    ActionResponse summarize_page(const ActionRequest& request) const;
    ActionResponse yesterday_article() const;
    ActionResponse close_duplicate_tabs() const;
    ActionResponse search_youtube(const ActionRequest& request) const;

    database::SharedDatabase db_;
    SharedConversation conversation_;
    std::shared_ptr<const Engine> engine_;
    CategoryServices executors_;
};

}  // namespace vh::action_bus
