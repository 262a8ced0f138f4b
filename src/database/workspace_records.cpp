// Saved work sessions.

#include "database/db.hpp"
#include "database/read_rows.hpp"

namespace vh::database {

Result<std::optional<WorkspaceSession>> Database::get_last_workspace_session() {
    auto stmt = prepare(
        "SELECT id, session_name, project_name, project_path, open_apps, open_files, "
        "browser_tabs, created_at FROM workspace_sessions ORDER BY id DESC LIMIT 1");
    if (!stmt) return err(stmt.error());
    auto rows = read_rows(*stmt, [](RowReader& row) {
        return WorkspaceSession{row.i64(0),  row.text(1), row.text(2), row.text(3),
                                row.text(4), row.text(5), row.text(6), row.text(7)};
    });
    if (!rows) return err(rows.error());
    if (rows->empty()) return std::optional<WorkspaceSession>();
    return std::optional<WorkspaceSession>(std::move(rows->front()));
}

Result<void> Database::save_workspace_session(std::string_view session_name,
                                              std::string_view project_name,
                                              std::string_view project_path,
                                              std::string_view open_apps,
                                              std::string_view open_files,
                                              std::string_view browser_tabs) {
    auto stmt = prepare(
        "INSERT INTO workspace_sessions (session_name, project_name, project_path, open_apps, "
        "open_files, browser_tabs) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    if (!stmt) return err(stmt.error());
    return stmt->bind_text(1, session_name)
        .bind_text(2, project_name)
        .bind_text(3, project_path)
        .bind_text(4, open_apps)
        .bind_text(5, open_files)
        .bind_text(6, browser_tabs)
        .run();
}

}  // namespace vh::database
