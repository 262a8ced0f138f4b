#include "planner/downloads_cleanup.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "command_arbitrator.hpp"
#include "control/emergency_stop.hpp"
#include "control/task_cancellation.hpp"
#include "planner/goal_rig.hpp"
#include "support/fake_speech.hpp"
#include "support/rollback_text.hpp"

namespace vh::planner {
namespace {

namespace fs = std::filesystem;
using platform::fake::FaultyFileMoves;
using Files = std::vector<std::pair<std::string, std::string>>;

TEST(DownloadsCleanupRules, CategoriesByTheLowerCasedLastExtension) {
    const std::map<std::string, std::optional<std::string_view>> cases = {
        {"report.pdf", "Documents"},   {"a.DOCX", "Documents"},    {"sheet.xlsx", "Documents"},
        {"photo.JPG", "Images"},       {"logo.svg", "Images"},     {"song.flac", "Audio"},
        {"clip.mkv", "Videos"},        {"archive.tar.gz", "Archives"}, {"x.7z", "Archives"},
        {"setup.EXE", "Installers"},   {"app.apk", "Installers"},  {"README", std::nullopt},
        {".gitignore", std::nullopt},  {"notes.", std::nullopt},   {"page.html", std::nullopt},
        {"..pdf", "Documents"},        {"photo.jpg.part", std::nullopt},
    };
    for (const auto& [name, category] : cases) {
        EXPECT_EQ(cleanup_category(name), category) << name;
    }
}

TEST(DownloadsCleanupRules, CopyMarkersOneThenTwo) {
    const std::map<std::string, std::string> cases = {
        {"report (1).pdf", "report.pdf"},
        {"report (2).pdf", "report.pdf"},
        {"report (1) (2) (1).pdf", "report.pdf"},
        {"notes (3).txt", "notes (3).txt"},
        {"a (1 (2)).txt", "a (1).txt"},  // " (1" is no marker; the (2) goes, leaving " (1)"
        {"plain.txt", "plain.txt"},
    };
    for (const auto& [name, stripped] : cases) {
        EXPECT_EQ(strip_copy_markers(name), stripped) << name;
    }
}

TEST(DownloadsCleanupRules, ReportListsOnlyWhatWasMoved) {
    CleanupTally tally;
    EXPECT_EQ(cleanup_report(tally),
              "# Downloads Folder Clean Up Report\n\n* **Files Scanned:** 0\n"
              "* **Duplicates Moved:** 0\n* **Space Saved:** 0.00 MB\n"
              "* **Files Organized:** 0\n\n");
    tally.files_scanned = 3;
    tally.files_organized = 1;
    tally.organized = {"Moved a.pdf -> Documents"};
    EXPECT_EQ(cleanup_report(tally),
              "# Downloads Folder Clean Up Report\n\n* **Files Scanned:** 3\n"
              "* **Duplicates Moved:** 0\n* **Space Saved:** 0.00 MB\n"
              "* **Files Organized:** 1\n\n### Organized Files:\n- Moved a.pdf -> Documents\n");
    tally.duplicates_moved = 2;
    tally.space_saved = 1572864;
    tally.archived = {"a (1).pdf", "b (2).txt"};
    tally.organized.clear();
    EXPECT_EQ(cleanup_report(tally),
              "# Downloads Folder Clean Up Report\n\n* **Files Scanned:** 3\n"
              "* **Duplicates Moved:** 2\n* **Space Saved:** 1.50 MB\n"
              "* **Files Organized:** 1\n\n### Duplicate Files Archived:\n- a (1).pdf\n"
              "- b (2).txt\n\n");
}

// A file name's control characters never reach the Markdown raw: a line feed would end its list
// entry and start a line of its own.
TEST(DownloadsCleanupRules, ReportEscapesControlCharactersInNames) {
    CleanupTally tally;
    tally.duplicates_moved = 1;
    tally.files_organized = 1;
    tally.archived = {"new\nline (1).pdf"};
    tally.organized = {"Moved tab\there\x1b[2J.pdf -> Documents"};
    const std::string report = cleanup_report(tally);
    EXPECT_NE(report.find("\n- new\\nline (1).pdf\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\n- Moved tab\\there\\u{1b}[2J.pdf -> Documents\n"),
              std::string::npos)
        << report;
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 12);
}

const std::string kBig(3145728, 'r');

// The first table's Downloads: two equal-sized reports, a photo, files that stay or are
// skipped, and a folder.
Files main_files() {
    return {{"report.pdf", kBig},         {"report (1).pdf", kBig},
            {"photo.JPG", "jpeg bytes"},  {"README", "read me"},
            {"desktop.ini", "[shell]"},   {"Duplicates_Archive old.txt", "old"}};
}

constexpr const char* kMainReport =
    "# Downloads Folder Clean Up Report\n"
    "\n"
    "* **Files Scanned:** 4\n"
    "* **Duplicates Moved:** 1\n"
    "* **Space Saved:** 3.00 MB\n"
    "* **Files Organized:** 2\n"
    "\n"
    "### Duplicate Files Archived:\n"
    "- report (1).pdf\n"
    "\n"
    "### Organized Files:\n"
    "- Moved report.pdf -> Documents\n"
    "- Moved photo.JPG -> Images\n";

std::vector<std::string> main_tree_after() {
    return {"Docs",      "Docs/keep.txt",        "Documents",
            "Documents/report.pdf", "Duplicates_Archive", "Duplicates_Archive old.txt",
            "Duplicates_Archive/report (1).pdf", "Images", "Images/photo.JPG",
            "README",    "desktop.ini"};
}

struct CleanupRig : test::GoalRig {
    CleanupRig() {
        fs::create_directories(downloads() / "Docs");
        home.write("Downloads/Docs/keep.txt", "keep");
    }
    Result<std::string> run() { return engine().clean_downloads_workflow(state->db); }
    std::vector<std::string> tree() { return test::list_tree(downloads()); }
    control::TaskSnapshot task() {
        for (const auto& s : tasks->get_task_snapshots()) {
            if (s.id == kCleanupTaskId) return s;
        }
        throw std::runtime_error("no clean_downloads task");
    }
};

TEST(DownloadsCleanup, TidiesTheFolderAndStoresTheReport) {
    CleanupRig rig;
    rig.write_oldest_first(main_files());
    const auto result = rig.run();
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(*result, kMainReport);
    EXPECT_EQ(rig.tree(), main_tree_after());
    EXPECT_EQ(test::read_file(rig.downloads() / "Duplicates_Archive/report (1).pdf"), kBig);

    const auto task = rig.task();
    EXPECT_EQ(task.status, "Completed");
    EXPECT_EQ(task.current_step, 7U);  // six files and the folder Docs
    EXPECT_EQ(task.total_steps, 7U);
    EXPECT_EQ(rig.rows("SELECT command_name, success_count, fail_count "
                       "FROM self_improvement_stats"),
              (test::Rows{{"Clean Downloads Folder", "1", "0"}}));
    EXPECT_EQ(rig.rows("SELECT error_pattern, solution_details, build_command FROM solutions"),
              (test::Rows{{"Clean Downloads Folder", kMainReport, "downloads_cleanup"}}));
    const auto out = rig.capture.out_lines();
    ASSERT_GE(out.size(), 2U);
    EXPECT_EQ(out[0], "GoalExecutionEngine: Launching Downloads folder cleanup workflow.");
    EXPECT_EQ(out[1],
              "TaskManager: Task 'clean_downloads' registered successfully with priority P2");
}

TEST(DownloadsCleanup, DuplicatesNeedTheSameSizeAndAnOlderOriginal) {
    struct Case {
        const char* name;
        Files files;  // oldest first
        std::vector<std::string> tree;
        std::uint32_t scanned, duplicates, organized;
    };
    const Case cases[] = {
        {"the copy is the older one",
         {{"report (1).pdf", "same"}, {"report.pdf", "same"}},
         {"Documents", "Documents/report (1).pdf", "Documents/report.pdf"}, 2, 0, 2},
        {"different sizes, and a marker that is not stripped",
         {{"photo.jpg", "small"}, {"photo (2).jpg", "larger!"}, {"notes.txt", "n"},
          {"notes (3).txt", "n"}},
         {"Documents", "Documents/notes (3).txt", "Documents/notes.txt", "Images",
          "Images/photo (2).jpg", "Images/photo.jpg"},
         4, 0, 4},
        {"extensions",
         {{"setup.EXE", "x"}, {"archive.tar.gz", "xy"}, {".gitignore", "xyz"}},
         {".gitignore", "Archives", "Archives/archive.tar.gz", "Installers",
          "Installers/setup.EXE"},
         3, 0, 2},
        {"a second copy of the same size also goes",
         {{"a.txt", "aa"}, {"a (1).txt", "aa"}, {"a (2).txt", "aa"}},
         {"Documents", "Documents/a.txt", "Duplicates_Archive", "Duplicates_Archive/a (1).txt",
          "Duplicates_Archive/a (2).txt"},
         3, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::GoalRig rig;
        rig.write_oldest_first(c.files);
        const auto result = rig.engine().clean_downloads_workflow(rig.state->db);
        ASSERT_TRUE(result.has_value()) << result.error();
        EXPECT_EQ(test::list_tree(rig.downloads()), c.tree);
        EXPECT_NE(result->find("* **Files Scanned:** " + std::to_string(c.scanned) + "\n"),
                  std::string::npos);
        EXPECT_NE(result->find("* **Duplicates Moved:** " + std::to_string(c.duplicates) + "\n"),
                  std::string::npos);
        EXPECT_NE(result->find("* **Files Organized:** " + std::to_string(c.organized) + "\n"),
                  std::string::npos);
    }
}

TEST(DownloadsCleanup, ANameTakenInTheCategoryFolderStaysUncounted) {
    test::GoalRig rig;
    rig.write_oldest_first({{"report.pdf", "new"}});
    rig.home.write("Downloads/Documents/report.pdf", "old");
    const auto result = rig.engine().clean_downloads_workflow(rig.state->db);
    ASSERT_TRUE(result.has_value());
    EXPECT_NE(result->find("* **Files Organized:** 0\n\n"), std::string::npos);
    EXPECT_EQ(result->find("### Organized Files:"), std::string::npos);
    EXPECT_EQ(test::read_file(rig.downloads() / "report.pdf"), "new");
    EXPECT_EQ(test::read_file(rig.downloads() / "Documents/report.pdf"), "old");
}

TEST(DownloadsCleanup, EmptyOrUnlistableFoldersGiveAnEmptyReport) {
    const std::string empty_report =
        "# Downloads Folder Clean Up Report\n\n* **Files Scanned:** 0\n"
        "* **Duplicates Moved:** 0\n* **Space Saved:** 0.00 MB\n* **Files Organized:** 0\n\n";
    for (const bool is_file : {false, true}) {
        SCOPED_TRACE(is_file ? "a regular file" : "an empty folder");
        test::GoalRig rig;
        if (is_file) {
            rig.home.write("Downloads", "not a folder");
        } else {
            fs::create_directories(rig.downloads());
        }
        EXPECT_EQ(test::value_of(rig.engine().clean_downloads_workflow(rig.state->db)),
                  empty_report);
        const auto task = rig.tasks->get_task_snapshots().at(0);
        EXPECT_EQ(task.status, "Completed");
        EXPECT_EQ(task.current_step, 0U);
        EXPECT_EQ(task.total_steps, 100U);
        EXPECT_EQ(rig.rows("SELECT command_name, success_count FROM self_improvement_stats"),
                  (test::Rows{{"Clean Downloads Folder", "1"}}));
        if (!is_file) {
            EXPECT_TRUE(test::list_tree(rig.downloads()).empty());
        }
    }
}

TEST(DownloadsCleanup, NoDownloadsFolderFailsTheTask) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> env;  // over the rig's USERPROFILE and HOME
        bool make_downloads;
    };
    const Case cases[] = {
        {"no folder in the home", {}, false},
        {"no usable home variable", {{"USERPROFILE", ""}, {"HOME", "relative/home"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::GoalRig rig;
        if (c.make_downloads) fs::create_directories(rig.downloads());
        for (const auto& [name, value] : c.env) rig.fakes.env->set(name, value);
        EXPECT_EQ(test::error_of(rig.engine().clean_downloads_workflow(rig.state->db)),
                  "Downloads folder path not found");
        EXPECT_EQ(rig.tasks->get_task_status(kCleanupTaskId), control::TaskStatus::Failed);
        EXPECT_EQ(rig.store.raw().count("solutions"), 0);
    }
}

TEST(DownloadsCleanup, TheFallbackHomeIsUsedWhenNoVariableIs) {
    test::GoalRig rig;
    rig.fakes.env->unset("USERPROFILE");
    rig.fakes.env->unset("HOME");
    rig.fakes.env->set("VH_HOME_FALLBACK", rig.home.path().string());
    rig.write_oldest_first({{"a.pdf", "a"}});
    ASSERT_TRUE(rig.engine().clean_downloads_workflow(rig.state->db).has_value());
    EXPECT_EQ(test::list_tree(rig.downloads()),
              (std::vector<std::string>{"Documents", "Documents/a.pdf"}));
}

TEST(DownloadsCleanup, OnlyOneCleanUpRunsAtATime) {
    test::GoalRig rig;
    rig.write_oldest_first({{"a.pdf", "a"}});
    rig.tasks->register_task(kCleanupTaskId, "the first run", control::Priority::P2, 9);
    rig.tasks->update_progress(kCleanupTaskId, 4, 9);
    bool undone = false;
    rig.tasks->register_rollback_action(kCleanupTaskId, "undo", [&undone] {
        undone = true;
        return Result<void>(ok());
    });
    for (const auto status : {control::TaskStatus::Running, control::TaskStatus::Paused}) {
        rig.tasks->update_status(kCleanupTaskId, status);
        EXPECT_EQ(test::error_of(rig.engine().clean_downloads_workflow(rig.state->db)),
                  "A Downloads clean-up is already running.");
        const auto task = rig.tasks->get_task_snapshots().at(0);
        EXPECT_EQ(task.description, "the first run");
        EXPECT_EQ(task.current_step, 4U);
    }
    EXPECT_EQ(test::list_tree(rig.downloads()), std::vector<std::string>{"a.pdf"});
    EXPECT_EQ(rig.tasks->take_rollback_actions(kCleanupTaskId).size(), 1U);
    EXPECT_FALSE(undone);
    EXPECT_EQ(rig.fakes.files->calls(FaultyFileMoves::Kind::Rename), 0U);
}

// Every file at its original path with its bytes, and the folders made by the run gone again:
// the Downloads folder as it was before the run.
void expect_all_back(CleanupRig& rig) {
    std::map<std::string, std::optional<std::string>> before = {{"Docs", std::nullopt},
                                                                {"Docs/keep.txt", "keep"}};
    for (const auto& [name, bytes] : main_files()) before[name] = bytes;
    EXPECT_EQ(test::tree_contents(rig.downloads()), before);
}

TEST(DownloadsCleanup, APausedRunWaitsAndFinishesAfterResume) {
    CleanupRig rig;
    rig.write_oldest_first(main_files());
    rig.fakes.files->set_hook([&rig](FaultyFileMoves::Kind kind, std::size_t n, const fs::path&,
                                     const fs::path&) {
        if (kind == FaultyFileMoves::Kind::Rename && n == 2) {
            ASSERT_TRUE(rig.tasks->pause_task(kCleanupTaskId));
        }
    });
    auto run = std::async(std::launch::async, [&rig] { return rig.run(); });
    const auto rx = [&rig] {
        while (true) {
            if (auto found = rig.tasks->get_pause_rx(kCleanupTaskId)) return *found;
            std::this_thread::yield();
        }
    }();
    while (rx.waiting() == 0) std::this_thread::yield();
    EXPECT_EQ(rx.waiting(), 1U);
    EXPECT_EQ(rig.fakes.files->calls(FaultyFileMoves::Kind::Rename), 2U);
    EXPECT_TRUE(fs::exists(rig.downloads() / "Documents/report.pdf"));
    EXPECT_TRUE(fs::exists(rig.downloads() / "Duplicates_Archive/report (1).pdf"));
    EXPECT_TRUE(fs::exists(rig.downloads() / "photo.JPG"));
    ASSERT_TRUE(rig.tasks->resume_task(kCleanupTaskId));
    EXPECT_EQ(test::value_of(run.get()), kMainReport);
    EXPECT_EQ(rig.tree(), main_tree_after());
}

TEST(DownloadsCleanup, AnEmergencyStopDuringAMoveUndoesEveryMove) {
    CleanupRig rig;
    test::FakeSpeech speech;
    CommandArbitrator arbitrator;
    rig.write_oldest_first(main_files());
    rig.fakes.files->set_hook([&](FaultyFileMoves::Kind kind, std::size_t n, const fs::path&,
                                  const fs::path&) {
        if (kind == FaultyFileMoves::Kind::Rename && n == 2) {
            control::trigger_emergency_stop(rig.app->handle(), nullptr, *rig.tasks, arbitrator);
            // The stop's rollback has put the first file back already.
            EXPECT_TRUE(fs::exists(rig.downloads() / "report.pdf"));
        }
    });
    EXPECT_EQ(test::error_of(rig.run()), "Task was cancelled");
    expect_all_back(rig);
    EXPECT_EQ(rig.tasks->get_task_status(kCleanupTaskId), control::TaskStatus::Cancelled);
    EXPECT_EQ(rig.store.raw().count("solutions"), 0);
    EXPECT_EQ(rig.store.raw().count("self_improvement_stats"), 0);
    const auto out = rig.capture.out_lines();
    EXPECT_NE(std::find(out.begin(), out.end(),
                        "clean_downloads_workflow cancelled mid-run: Task was cancelled"),
              out.end());
}

TEST(DownloadsCleanup, ACancelDuringTheLastMoveDoesNotComplete) {
    test::GoalRig rig;
    rig.write_oldest_first({{"a.pdf", "a"}});
    rig.fakes.files->set_hook([&rig](FaultyFileMoves::Kind, std::size_t n, const fs::path&,
                                     const fs::path&) {
        if (n == 1) (void)control::cancel_and_rollback_task(*rig.tasks, kCleanupTaskId);
    });
    EXPECT_EQ(test::error_of(rig.engine().clean_downloads_workflow(rig.state->db)),
              "Task was cancelled");
    // The run rolled back its own late move, and the folder it made for it went with it.
    EXPECT_EQ(test::list_tree(rig.downloads()), std::vector<std::string>{"a.pdf"});
    EXPECT_EQ(rig.tasks->get_task_status(kCleanupTaskId), control::TaskStatus::Cancelled);
    EXPECT_EQ(rig.store.raw().count("solutions"), 0);
}

TEST(DownloadsCleanup, AFileNamedWithALineFeedIsMovedAndReportedEscaped) {
    test::GoalRig rig;
    rig.write_oldest_first({{"new\nline.pdf", "bytes"}});
    const auto result = rig.engine().clean_downloads_workflow(rig.state->db);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->ends_with("### Organized Files:\n- Moved new\\nline.pdf -> Documents\n"))
        << *result;
    EXPECT_EQ(test::read_file(rig.downloads() / "Documents" / "new\nline.pdf"), "bytes");
}

// After the run, the user puts a new file where a moved one came from: undo keeps the moved
// file (and so its folder) where it is, names it, and puts every other file back.
TEST(DownloadsCleanup, AnUndoKeepsAFileWhoseNameIsTakenAgainAndNamesIt) {
    CleanupRig rig;
    rig.write_oldest_first(main_files());
    ASSERT_TRUE(rig.run().has_value());
    test::write_file(rig.downloads() / "photo.JPG", "a new photo");

    const control::RollbackReport undone = control::rollback_task_report(*rig.tasks, kCleanupTaskId);

    ASSERT_EQ(undone.failures.size(), 1U);
    EXPECT_EQ(undone.failures[0].error, test::left_in_place(rig.downloads() / "Images/photo.JPG",
                                                            rig.downloads() / "photo.JPG"));
    EXPECT_EQ(test::read_file(rig.downloads() / "photo.JPG"), "a new photo");
    EXPECT_EQ(test::read_file(rig.downloads() / "Images/photo.JPG"), "jpeg bytes");
    EXPECT_EQ(test::read_file(rig.downloads() / "report (1).pdf"), kBig);
    EXPECT_FALSE(fs::exists(rig.downloads() / "Documents"));
    EXPECT_FALSE(fs::exists(rig.downloads() / "Duplicates_Archive"));
}

TEST(DownloadsCleanup, ACompletedRunCanBeUndoneNewestFirst) {
    CleanupRig rig;
    rig.write_oldest_first(main_files());
    ASSERT_TRUE(rig.run().has_value());
    rig.capture.clear();
    ASSERT_TRUE(control::cancel_and_rollback_task(*rig.tasks, kCleanupTaskId));
    expect_all_back(rig);
    std::vector<std::string> restored;
    for (const std::string& line : rig.capture.out_lines()) {
        if (line.starts_with("Rollback: Successfully moved")) restored.push_back(line);
    }
    ASSERT_EQ(restored.size(), 3U);
    EXPECT_NE(restored[0].find("photo.JPG"), std::string::npos);
    EXPECT_NE(restored[1].find("report (1).pdf"), std::string::npos);
    EXPECT_NE(restored[2].find("report.pdf"), std::string::npos);
}

}  // namespace
}  // namespace vh::planner
