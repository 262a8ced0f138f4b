#pragma once
// Learning from the assistant's own results: the outcome of every typed command is counted per
// command, and a text that corrects the previous command is turned into the corrected command
// and an apology. An interface so the typed-command path can be tested with a scripted fake.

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

// The program's engine over the shared store. A correction is a text opening with one of the
// correction openings (correction_rules.hpp); the rest of the trimmed text, in the user's own
// letter case, is the corrected text. Detecting one prints "SelfImprovementEngine: Detected
// correction input: '<corrected>'"; then, when the context remembers a previous command and
// the store's lock is sound, it stores a corrections row (description, corrected text, last
// action), learns the preferred application after launch_app, and answers the rewritten command
// with "Apologies, let me do that with '<corrected>' instead.". Store errors are dropped; lock
// order: the context (held by the caller), then the store.
class ProgramSelfImprovementEngine final : public SelfImprovementEngine {
public:
    explicit ProgramSelfImprovementEngine(database::SharedDatabase db) : db_(std::move(db)) {}

    std::optional<Correction> detect_and_handle_correction(
        std::string_view text, const conversation_context::ConversationContext& context) override;
    void log_command_outcome(std::string_view command, bool success) override;

private:
    database::SharedDatabase db_;
};

}  // namespace vh::intelligence
