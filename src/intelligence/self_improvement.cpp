#include "intelligence/self_improvement.hpp"

#include "diag/diag.hpp"
#include "intelligence/correction_rules.hpp"
#include "text/unicode.hpp"

namespace vh::intelligence {

std::optional<Correction> ProgramSelfImprovementEngine::detect_and_handle_correction(
    std::string_view text, const conversation_context::ConversationContext& context) {
    namespace rules = correction_rules;
    const std::string trimmed = text::trim(text);
    const auto opening = rules::match_correction_prefix(trimmed);
    if (!opening) return std::nullopt;
    const std::string corrected = trimmed.substr(*opening);
    diag::out("SelfImprovementEngine: Detected correction input: '" + corrected + "'");
    if (!context.last_action || !db_) return std::nullopt;
    const std::string& last_action = *context.last_action;

    auto db = db_->lock();
    if (!db) return std::nullopt;
    (void)(*db)->add_correction(rules::describe_incorrect_input(context), corrected,
                                last_action);
    if (last_action == "launch_app") {
        (void)(*db)->record_learned_pattern("preferred_app",
                                            rules::preferred_app_category(corrected), corrected);
    }
    return Correction{rules::rewrite_correction(last_action, corrected),
                      "Apologies, let me do that with '" + corrected + "' instead."};
}

void ProgramSelfImprovementEngine::log_command_outcome(std::string_view command, bool success) {
    if (!db_) return;
    auto db = db_->lock();
    if (!db) return;
    (void)(*db)->log_self_improvement_outcome(command, success);
}

}  // namespace vh::intelligence
