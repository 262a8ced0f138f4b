#include "intelligence/workspace_engine.hpp"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "diag/diag.hpp"
#include "intelligence/project_detector.hpp"
#include "text/utf8.hpp"

namespace vh::intelligence::workspace_engine {
namespace {

// Where the snapshot's work lives and which project that is; none when there is no project.
struct Workplace {
    std::string project_path;
    project_detector::ProjectInfo project;
};

std::optional<Workplace> find_workplace(const environment_awareness::FileContextInfo& file) {
    if (file.active_folder) {
        auto project = project_detector::detect_project(file.active_file, file.active_folder);
        if (!project) return std::nullopt;
        return Workplace{*file.active_folder, std::move(*project)};
    }
    auto project = project_detector::detect_project(file.active_file, std::nullopt);
    if (!project || !file.active_file) return std::nullopt;
    std::string parent = std::filesystem::path(*file.active_file).parent_path().string();
    if (!text::is_valid_utf8(parent)) return std::nullopt;
    return Workplace{std::move(parent), std::move(*project)};
}

bool lists(const std::optional<std::vector<std::string>>& items,
           const std::optional<std::string>& item) {
    if (!item) return true;
    return items && std::find(items->begin(), items->end(), *item) != items->end();
}

// Whether the checkpoint already holds this path, file and page.
bool unchanged(const database::WorkspaceSession& last, const std::string& project_path,
               const environment_awareness::EnvironmentContext& snapshot) {
    return last.project_path == project_path &&
           lists(session_manager::read_list(last.open_files), snapshot.file.active_file) &&
           lists(session_manager::read_list(last.browser_tabs), snapshot.browser.url);
}

std::vector<std::string> one_or_none(const std::optional<std::string>& item) {
    if (!item) return {};
    return {*item};
}

}  // namespace

WorkspaceEngine::WorkspaceEngine(database::SharedDatabase db,
                                 session_manager::SessionOpeners openers)
    : db_(std::move(db)), openers_(std::move(openers)) {}

void WorkspaceEngine::track_current_state(
    const environment_awareness::EnvironmentContext& snapshot) {
    const auto workplace = find_workplace(snapshot.file);
    if (!workplace || workplace->project_path.empty()) return;
    auto db = db_->lock();
    if (!db) return;
    const auto last = session_manager::get_last_session(**db);
    if (last && *last && unchanged(**last, workplace->project_path, snapshot)) return;
    const std::string& name = workplace->project.name;
    (void)session_manager::save_session(
        **db, "Auto Session - " + name, name, workplace->project_path,
        {snapshot.active_window.process_name}, one_or_none(snapshot.file.active_file),
        one_or_none(snapshot.browser.url));
    diag::out("WorkspaceEngine: Saved session checkpoint for '" + name + "'");
}

Result<std::string> WorkspaceEngine::continue_work() const {
    std::optional<database::WorkspaceSession> session;
    {
        auto db = db_->lock();
        if (!db) return err("Failed to lock database");
        auto last = session_manager::get_last_session(**db);
        if (!last) return err(last.error());
        session = std::move(*last);
    }
    if (!session) return err(kNoSessionText);
    return session_manager::restore_session(openers_, *session);
}

}  // namespace vh::intelligence::workspace_engine
