#include "action_bus/groq_reasoning_handler.hpp"

#include <memory>
#include <string>
#include <utility>


#include "action_bus/handler_text.hpp"
#include "rt/catch_all.hpp"

namespace vh::action_bus {
namespace {

constexpr const char* kThreadFailed = "Thread execution failed: ";
constexpr const char* kRuntimeStopped = "the run time has stopped";

HandlerResult fail(std::string text) {
    return HandlerResult::ready(ActionResponse::failed(std::move(text)));
}

struct PromptSettings {
    intelligence::GroqSettings groq;
    std::string personality = "assistant";
};

// Both under one lock; a poisoned store leaves the defaults.
PromptSettings read_prompt_settings(Guarded<database::Database>& store) {
    PromptSettings settings;
    auto db = store.lock();
    if (!db) return settings;
    settings.groq = intelligence::read_groq_settings(**db);
    if (auto value = (*db)->get_setting("voice_personality"); value && *value) {
        settings.personality = std::move(**value);
    }
    return settings;
}

// The answer of one job. If the job is dropped without running (the run time stopped after it
// was posted), the answer still comes: the run time's failure.
class JobAnswer {
public:
    JobAnswer() : pending_(std::make_shared<PendingResponse>()) {}
    JobAnswer(const JobAnswer&) = delete;
    JobAnswer& operator=(const JobAnswer&) = delete;
    ~JobAnswer() {
        // Ignored when the job gave its answer: the first one stays.
        (void)pending_->give(
            ActionResponse::failed(std::string(kThreadFailed) + kRuntimeStopped));
    }

    void give(ActionResponse response) { (void)pending_->give(std::move(response)); }
    std::shared_ptr<const PendingResponse> pending() const { return pending_; }

private:
    std::shared_ptr<PendingResponse> pending_;
};

}  // namespace

GroqReasoningHandler::GroqReasoningHandler(
    database::SharedDatabase db, std::shared_ptr<const intelligence::LanguageModelFactory> models,
    rt::Runtime& runtime)
    : db_(std::move(db)), models_(std::move(models)), runtime_(runtime) {}

HandlerResult GroqReasoningHandler::execute(const ActionRequest& request,
                                            shell::AppHandle& /*app*/) {
    if (request.action_id != "query") {
        return fail("Unsupported Groq reasoning action: " + request.action_id);
    }
    const auto prompt = request.args.find("prompt");
    if (prompt == request.args.end() || prompt->second.empty()) {
        return fail("Missing prompt argument");
    }
    const PromptSettings settings = read_prompt_settings(*db_);
    std::string combined =
        "System context: " + persona_text(settings.personality) + ". User request: " +
        prompt->second;
    std::shared_ptr<intelligence::LanguageModel> model = models_->create(settings.groq);

    if (runtime_.stopped()) return fail(std::string(kThreadFailed) + kRuntimeStopped);
    auto answer = std::make_shared<JobAnswer>();
    std::shared_ptr<const PendingResponse> pending = answer->pending();
    runtime_.post_blocking([answer, model = std::move(model), combined = std::move(combined)] {
        auto ask = [&] {
            auto reply = model->query(combined);
            return reply ? ActionResponse::succeeded(std::move(*reply))
                         : ActionResponse::failed(reply.error());
        };
        auto outcome = rt::run_catching(ask);
        answer->give(outcome ? std::move(*outcome)
                             : ActionResponse::failed(kThreadFailed + outcome.error()));
    });
    return HandlerResult::pending(std::move(pending));
}

}  // namespace vh::action_bus
