#include "action_bus/browser_control_handler.hpp"

#include <optional>
#include <string>
#include <utility>

#include "action_bus/dispatch.hpp"
#include "desktop/control.hpp"
#include "environment_awareness/browser_text.hpp"
#include "intelligence/preferred_apps.hpp"
#include "plugin/video_site.hpp"

namespace vh::action_bus {
namespace {

namespace browser = environment_awareness::browser_context_engine;
using ContextField = std::optional<std::string> conversation_context::ConversationContext::*;

bool stop_requested() { return current_stop_token().stop_requested(); }

// The argument's value when the key is present (even empty).
std::optional<std::string> argument(const ActionRequest& request, const std::string& key) {
    const auto found = request.args.find(key);
    if (found == request.args.end()) return std::nullopt;
    return found->second;
}

// One field of the conversation, copied under its lock; a poisoned lock reads as empty.
std::optional<std::string> copy_field(const SharedConversation& conversation, ContextField field) {
    if (!conversation) return std::nullopt;
    auto context = conversation->lock();
    if (!context) return std::nullopt;
    return (**context).*field;
}

// Success with `reply` when the opening worked, else the failure `lead` + the error.
ActionResponse opened(const Result<void>& outcome, std::string_view lead, std::string reply) {
    if (!outcome) return ActionResponse::failed(std::string(lead) + outcome.error());
    return ActionResponse::succeeded(std::move(reply));
}

}  // namespace

BrowserControlHandler::BrowserControlHandler(database::SharedDatabase db,
                                             SharedConversation conversation,
                                             std::shared_ptr<const Engine> engine,
                                             CategoryServices executors)
    : db_(std::move(db)),
      conversation_(std::move(conversation)),
      engine_(std::move(engine)),
      executors_(std::move(executors)) {}

HandlerResult BrowserControlHandler::execute(const ActionRequest& request,
                                             shell::AppHandle& /*app*/) {
    return HandlerResult::ready(run(request));
}

ActionResponse BrowserControlHandler::run(const ActionRequest& request) const {
    const std::string& verb = request.action_id;
    if (verb == "search_web") return search_web(request);
    if (verb == "open_website") return open_website(request);
    if (verb == "summarize_page") return summarize_page(request);
    if (verb == "yesterday_article") return yesterday_article();
    if (verb == "close_duplicate_tabs") return close_duplicate_tabs();
    if (verb == "search_youtube") return search_youtube(request);
    return ActionBus::execute_legacy_fallback_static(request, executors_);
}

ActionResponse BrowserControlHandler::search_web(const ActionRequest& request) const {
    const std::string query = argument(request, "query").value_or("");
    // The page opens in the learned browser, which the reply then names; without one it opens in
    // the default browser whatever application the reply names.
    auto browser =
        intelligence::preferred_apps::preferred_app(db_, intelligence::preferred_apps::kBrowser);
    if (!browser) {
        browser = copy_field(conversation_, &conversation_context::ConversationContext::last_app);
    }
    const std::string reply =
        "Searching '" + query + "' in " + browser.value_or(std::string("default browser"));
    if (stop_requested()) return ActionResponse::failed(kCancelledText);
    return opened(desktop::control::search_query(executors_.platform, query), "Failed to search: ",
                  reply);
}

ActionResponse BrowserControlHandler::open_website(const ActionRequest& request) const {
    const auto url = argument(request, "url");
    if (!url || url->empty()) return ActionResponse::failed("Missing url argument");
    if (stop_requested()) return ActionResponse::failed(kCancelledText);
    return opened(desktop::control::open_website(executors_.platform, *url),
                  "Failed to open website: ", "Opened browser tab to " + *url);
}

ActionResponse BrowserControlHandler::summarize_page(const ActionRequest& request) const {
    // A "url" argument, even an empty one, is the address; the context is asked only without it.
    auto url = argument(request, "url");
    if (!url) url = copy_field(conversation_, &conversation_context::ConversationContext::current_url);
    if (stop_requested()) return ActionResponse::failed(kCancelledText);
    auto summary = engine_->summarize_current_page(db_, std::move(url));
    if (!summary) return ActionResponse::failed(summary.error());
    return ActionResponse::succeeded(std::move(*summary));
}

ActionResponse BrowserControlHandler::yesterday_article() const {
    const auto chosen = browser::pick_yesterday_article(engine_->get_yesterday_history());
    if (!chosen) return ActionResponse::failed(chosen.error());
    if (stop_requested()) return ActionResponse::failed(kCancelledText);
    return opened(desktop::control::open_website(executors_.platform, chosen->url),
                  "Failed to open website: ", "Opening yesterday's article: " + chosen->url);
}

ActionResponse BrowserControlHandler::close_duplicate_tabs() const {
    if (stop_requested()) return ActionResponse::failed(kCancelledText);
    // Even the cleaner's failure sentences are answers, not failures.
    return ActionResponse::succeeded(engine_->close_duplicate_tabs());
}

ActionResponse BrowserControlHandler::search_youtube(const ActionRequest& request) const {
    const std::string query =
        argument(request, "query").value_or(std::string(kExampleVideoQuery));
    if (stop_requested()) return ActionResponse::failed(kCancelledText);
    return opened(desktop::control::open_website(executors_.platform,
                                                 plugin::video_search_url(query)),
                  "Failed to search YouTube: ", "Searching YouTube for '" + query + "'");
}

}  // namespace vh::action_bus
