#pragma once
// Learning from the assistant's own results: the outcome of every typed command is counted per
// command, and a text that corrects the previous command is turned into the corrected command
// and an apology. An interface so the typed-command path can be tested with a scripted fake;
// the program's own finds no correction until the correction rules are written.

#include <optional>
#include <string>
#include <string_view>

#include "conversation_context.hpp"
#include "database/db.hpp"

namespace vh::intelligence {

struct Correction {
    std::string command;  // the corrected command text
    std::string note;     // an apology naming the corrected target, ending with a full stop
};

class SelfImprovementEngine {
public:
    virtual ~SelfImprovementEngine() = default;
    // Called with the conversation context locked.
    virtual std::optional<Correction> detect_and_handle_correction(
        std::string_view text, const conversation_context::ConversationContext& context) = 0;
    // One outcome row under the store's lock; a poisoned lock or a store error is ignored.
    virtual void log_command_outcome(std::string_view command, bool success) = 0;
};

class InterimSelfImprovementEngine final : public SelfImprovementEngine {
public:
    explicit InterimSelfImprovementEngine(database::SharedDatabase db) : db_(std::move(db)) {}

    std::optional<Correction> detect_and_handle_correction(
        std::string_view text, const conversation_context::ConversationContext& context) override;
    void log_command_outcome(std::string_view command, bool success) override;

private:
    database::SharedDatabase db_;
};

}  // namespace vh::intelligence
