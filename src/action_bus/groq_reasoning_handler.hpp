#pragma once
// Runs the GroqReasoning actions: "query" answers the "prompt" argument with the language
// model, framed by the persona that the stored personality chooses.

#include <memory>

#include "action_bus/action_handler.hpp"
#include "database/db.hpp"
#include "intelligence/language_model.hpp"
#include "rt/runtime.hpp"

namespace vh::action_bus {

class GroqReasoningHandler final : public ActionHandler {
public:
    GroqReasoningHandler(database::SharedDatabase db,
                         std::shared_ptr<const intelligence::LanguageModelFactory> models,
                         rt::Runtime& runtime = rt::runtime());

    // Another verb ("Unsupported Groq reasoning action: <id>") or no or an empty prompt
    // ("Missing prompt argument") answers ready. Otherwise, under one lock, it reads the
    // language-model settings and "voice_personality" (a poisoned store gives the defaults),
    // builds "System context: <persona>. User request: <prompt>" and answers pending: a job on
    // the blocking pool owns the model and the prompt and always fulfils the answer (the reply;
    // the model's error text; "Thread execution failed: <the run time's text>" when the job
    // throws). A run time that takes no more work answers that failure ready. A job abandoned
    // at the bus's time limit runs to its end; its result goes nowhere.
    HandlerResult execute(const ActionRequest& request, shell::AppHandle& app) override;

    const database::SharedDatabase& db() const noexcept { return db_; }

private:
    database::SharedDatabase db_;
    std::shared_ptr<const intelligence::LanguageModelFactory> models_;
    rt::Runtime& runtime_;
};

}  // namespace vh::action_bus
