#include "intelligence/session_manager.hpp"

#include "core/json.hpp"
#include "diag/diag.hpp"
#include "text/unicode.hpp"

namespace vh::intelligence::session_manager {
namespace {

std::string list_json(const std::vector<std::string>& items) {
    return dump_compact(Json(items));
}

bool is_blank(std::string_view text) { return text::trim(text).empty(); }

bool is_site(std::string_view tab) {
    return tab.starts_with("http://") || tab.starts_with("https://") ||
           tab.find('.') != std::string_view::npos;
}

// The editor on the path, or else its usual program; whether the editor took it.
bool open_in_editor(const SessionOpeners& openers, std::string_view path) {
    if (openers.start_editor && openers.start_editor(path)) return true;
    if (openers.open_path) (void)openers.open_path(path);
    return false;
}

}  // namespace

Result<void> save_session(database::Database& db, std::string_view session_name,
                          std::string_view project_name, std::string_view project_path,
                          const std::vector<std::string>& open_apps,
                          const std::vector<std::string>& open_files,
                          const std::vector<std::string>& browser_tabs) {
    return db.save_workspace_session(session_name, project_name, project_path,
                                     list_json(open_apps), list_json(open_files),
                                     list_json(browser_tabs));
}

Result<std::optional<database::WorkspaceSession>> get_last_session(database::Database& db) {
    return db.get_last_workspace_session();
}

std::optional<std::vector<std::string>> read_list(std::string_view json_text) {
    const auto parsed = parse_json(json_text);
    if (!parsed || !parsed->is_array()) return std::nullopt;
    std::vector<std::string> items;
    items.reserve(parsed->size());
    for (const Json& item : *parsed) {
        if (!item.is_string()) return std::nullopt;
        items.push_back(item.get<std::string>());
    }
    return items;
}

std::string restore_session(const SessionOpeners& openers,
                            const database::WorkspaceSession& session) {
    diag::out("SessionManager: Restoring session: " + session.session_name);
    std::vector<std::string> report;
    if (!session.project_path.empty()) {
        if (open_in_editor(openers, session.project_path)) {
            report.push_back("Opened VS Code for project: " + session.project_name);
        } else {
            report.push_back("Opened project folder: " + session.project_path);
        }
    }
    for (const auto& tab : read_list(session.browser_tabs).value_or(std::vector<std::string>{})) {
        if (is_blank(tab) || !is_site(tab)) continue;
        if (openers.open_site) (void)openers.open_site(tab);
        report.push_back("Opened browser tab: " + tab);
    }
    for (const auto& file : read_list(session.open_files).value_or(std::vector<std::string>{})) {
        if (is_blank(file)) continue;
        open_in_editor(openers, file);
        report.push_back("Opened file: " + file);
    }
    if (report.empty()) return "Nothing to restore from the last session.";
    std::string sentence = "Restored session: ";
    for (std::size_t i = 0; i < report.size(); ++i) {
        if (i > 0) sentence += ", ";
        sentence += report[i];
    }
    return sentence;
}

}  // namespace vh::intelligence::session_manager
