#pragma once
// Runs the MemoryAccess actions: one setting, the memories (store, search, update, forget,
// recall by question), the knowledge graph (entities, relationships, triples), the code search
// of the user's project and the recall of past build fixes. Verbs match exactly; any other
// goes unchanged to the category executors.

#include <memory>
#include <string>
#include <string_view>

#include "action_bus/action_bus.hpp"
#include "action_bus/action_handler.hpp"
#include "action_bus/category_executors.hpp"
#include "database/db.hpp"

namespace vh::action_bus {

// The answer of "store_memory" with nothing to remember ("remember", "REMEMBER:"): nothing is
// stored.
inline constexpr std::string_view kNothingToRemember = "What should I remember?";

class MemoryAccessHandler final : public ActionHandler {
public:
    // `default_project_folder` is searched by "search_codebase" when the conversation names no
    // active folder.
    MemoryAccessHandler(database::SharedDatabase db, SharedConversation conversation,
                        CategoryServices executors, std::string default_project_folder);

    // Always ready. Every store verb answers "Failed to lock database" for a poisoned store,
    // after its own argument checks. "read_setting" never shows the language-model key: a stored
    // groq_api_key answers the fixed mask. A recall answer ("query_memory") says each sentence
    // once, however its case, spacing or final punctuation differ between memories.
    HandlerResult execute(const ActionRequest& request, shell::AppHandle& app) override;

    const database::SharedDatabase& db() const noexcept { return db_; }
    const SharedConversation& conversation() const noexcept { return conversation_; }
    const std::string& default_project_folder() const noexcept { return default_folder_; }

private:
    ActionResponse run(const ActionRequest& request) const;
    ActionResponse search_codebase(const ActionRequest& request) const;

    database::SharedDatabase db_;
    SharedConversation conversation_;
    CategoryServices executors_;
    std::string default_folder_;
};

}  // namespace vh::action_bus
