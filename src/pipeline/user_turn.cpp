#include "pipeline/user_turn.hpp"

#include <string>

#include "app_state.hpp"
#include "dev_log.hpp"
#include "diag/diag.hpp"

namespace vh::pipeline {

void save_user_turn(const shell::AppHandle& app, app_state::AppState& state,
                    std::string_view text) {
    Result<void> saved = ok();
    {
        auto db = state.db->lock();
        if (db) {
            saved = (*db)->add_conversation_entry("User", text);
        } else {
            saved = err(db.error());
        }
    }
    if (saved) return;
    // The text itself stays out of the report: the reason is what the developer needs.
    const std::string report = "The typed command was not saved in the conversation: " +
                               saved.error();
    diag::err("Pipeline: " + report);
    dev_log::log_dev_event(app, "Intent", "error", report);
}

}  // namespace vh::pipeline
