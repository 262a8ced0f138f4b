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

}  // namespace vh::database
